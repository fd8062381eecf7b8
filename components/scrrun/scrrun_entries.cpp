#include "ComponentEntries.h"
#include "FileSystemObject.h"

TAVISENT_COMPONENT_ENTRIES("Scripting.FileSystemObject", FileSystemObject)

/*
 * Passes the name Scripting.FileSystemObject and its class to the component entry macro.
 */
#include "components/scrrun/FileSystemObject.h"
#include "platform/interfaces/ComponentEntries.h"

TAVISENT_COMPONENT_ENTRIES("Scripting.FileSystemObject", FileSystemObject)

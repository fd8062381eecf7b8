#include "ComponentEntries.h"
#include "WebBrowser.h"

TAVISENT_COMPONENT_ENTRIES("SHDocVw.InternetExplorer", WebBrowser)

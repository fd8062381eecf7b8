/*
 * Ties the component name "SHDocVw.InternetExplorer" to WebBrowser through the entries macro.
 */
#include "components/shdocvw/WebBrowser.h"
#include "platform/interfaces/ComponentEntries.h"

TAVISENT_COMPONENT_ENTRIES("SHDocVw.InternetExplorer", WebBrowser)

/*
 * Enters the Winsock class as a component under the name "MSWinsockLib.Winsock".
 */
#include "components/mswinsck/Winsock.h"
#include "platform/interfaces/ComponentEntries.h"

TAVISENT_COMPONENT_ENTRIES("MSWinsockLib.Winsock", Winsock)

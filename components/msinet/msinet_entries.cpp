#include "ComponentEntries.h"
#include "Inet.h"

TAVISENT_COMPONENT_ENTRIES("InetCtlsObjects.Inet", Inet)

/*
 * Enters the Inet class as a component under the name "InetCtlsObjects.Inet".
 */
#include "components/msinet/Inet.h"
#include "platform/interfaces/ComponentEntries.h"

TAVISENT_COMPONENT_ENTRIES("InetCtlsObjects.Inet", Inet)

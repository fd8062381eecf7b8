// The program part TavisentKeychain.so: the desktop's secret store through QtKeychain, loaded by
// PartSecretStore when a password is first read or written.
#include "secrets/KeychainSecretStore.h"
#include "secrets/PartSecretStore.h"

extern "C" __attribute__((visibility("default"))) ISecretStore* TavisentKeychainStore(int waitMs)
{
    return new KeychainSecretStore(waitMs);
}

#pragma once

class IUrlCache;

namespace modClearCache
{

// Empties the URL cache the probe's browser loads from: every cache group, then every content
// entry. Reports nothing; whatever fails only ends the cleaning early.
void CleanCache();
// The same on a given cache.
void CleanCache(IUrlCache& cache);

} // namespace modClearCache

#pragma once

#include "EventLogParser.h"
#include "PerformanceLogParser.h"
#include "LogStamp.h"

// Load Times reads both logs with the parsers that sit beside their writers.
namespace LoadTimes
{
using namespace LogLines;
}

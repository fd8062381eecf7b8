#pragma once

#include "EventLogParser.h"
#include "LogStamp.h"
#include "PerformanceLogParser.h"

// Load Times reads both logs with the parsers that sit beside their writers.
namespace LoadTimes
{
using namespace LogLines;
}

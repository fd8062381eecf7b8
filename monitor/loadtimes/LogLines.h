#pragma once

#include "monitor/logs/EventLogParser.h"
#include "monitor/logs/LogStamp.h"
#include "monitor/logs/PerformanceLogParser.h"

// Load Times reads both logs with the parsers that sit beside their writers.
namespace LoadTimes
{
using namespace LogLines;
}

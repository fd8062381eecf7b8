/*
 * Declares one function that returns a QString, with its Qt include.
 */
#pragma once

#include <QString>

QString PartText();

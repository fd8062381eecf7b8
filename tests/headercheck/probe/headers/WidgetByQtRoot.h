#pragma once

#include <QtWidgets/QPushButton>

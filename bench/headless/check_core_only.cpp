// The check command in a program that links nothing of the window: what `Tavisent --check` would
// cost if the program's own start did not map Qt Gui and Widgets.

#include "monitor/headless/CheckCommand.h"

int main(int argc, char* argv[])
{
    QString settings;
    for (int i = 1; i + 1 < argc; ++i)
        if (QLatin1String(argv[i]) == QLatin1String("--settings"))
            settings = QString::fromLocal8Bit(argv[i + 1]);
    return CheckCommand::Run(argc, argv, settings);
}

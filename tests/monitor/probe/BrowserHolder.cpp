// A program that holds one browser of shdocvw.dll, for the tests of what a killed owner leaves
// behind. Usage: probe_browser_holder <shdocvw.dll> <address>
// Prints "made" once the browser object exists and "started" once its navigation has begun, then
// runs until it is killed.
#include "platform/interfaces/ComObject.h"
#include "platform/interfaces/IWebBrowser.h"

#include <QCoreApplication>
#include <QLibrary>
#include <cstdio>
#include <memory>

namespace
{

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <shdocvw.dll> <address>\n", argv[0]);
        return 2;
    }
    QLibrary library(QString::fromLocal8Bit(argv[1]));
    auto factory = reinterpret_cast<TavisentFactoryFn>(library.resolve(TAVISENT_FACTORY_SYMBOL));
    if (factory == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    std::unique_ptr<ComObject> object(factory("SHDocVw.InternetExplorer"));
    auto* browser = dynamic_cast<IWebBrowser*>(object.get());
    if (browser == nullptr)
        return 1;
    browser->NavigateStarted = [] { say("started"); };
    browser->Navigate(QString::fromLocal8Bit(argv[2]));
    say("made");
    return app.exec();
}

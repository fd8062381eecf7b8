/*
 * Supplies the wording, file names and entry names that Form1 uses for a run, with the mode
 * choosing between the two tools' versions. Nothing here keeps state beyond the list of names,
 * which is built once.
 */
#include "regtool/RegToolTexts.h"

#include "platform/ui/MsgBox.h"

const std::array<QString, 4>& LibraryLiterals()
{
    // Form_Load walks these in order and stops at the first failure, so the order decides which
    // libraries are already done when a run fails.
    static const std::array<QString, 4> literals = {
        QStringLiteral("/scrrun.dll"),
        QStringLiteral("/mswinsck.ocx"),
        QStringLiteral("/msinet.ocx"),
        QStringLiteral("/shdocvw.dll"),
    };
    return literals;
}

QString LibraryPath(const QString& folder, const QString& literal)
{
    return folder + literal;
}

const char* EntryName(bool unregister)
{
    // These are the names looked up with dlsym, so they must match the libraries' exported symbols
    // exactly.
    return unregister ? "DllUnregisterServer" : "DllRegisterServer";
}

QString ToolName(RegMode mode)
{
    return mode == RegMode::Register ? QStringLiteral("Corvanel") : QStringLiteral("Drosmere");
}

QString SuccessPrompt(RegMode mode)
{
    // A line feed alone between the two lines, no carriage return.
    return QStringLiteral("The action is succeeded.") + QChar(10) +
           (mode == RegMode::Register ? QStringLiteral("Please run Tavisent.exe")
                                      : QStringLiteral("All libraries are unregistered."));
}

QString SuccessTitle(RegMode mode)
{
    return mode == RegMode::Register ? QStringLiteral("Registering DLLs")
                                     : QStringLiteral("Unregistering DLLs");
}

int SuccessStyle()
{
    // vbOKOnly adds no bits; the other constant picks the icon.
    return Vb::vbOKOnly | Vb::vbInformation;
}

QString FailurePrompt()
{
    return QStringLiteral("Error occured while trying to register .dll files.") + QChar(10) +
           QStringLiteral("Please be sure that all files unzipped to your application folder.");
}

QString FailureTitle()
{
    return QStringLiteral("File Error");
}

int FailureStyle()
{
    return Vb::vbOKOnly | Vb::vbCritical;
}

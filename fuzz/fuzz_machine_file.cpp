// The machine registry's hive, LocalMachine.reg, as an administrator edited it: every key and value
// it names opened and read as the About box reads them.

#include "fuzz/FuzzSupport.h"
#include "platform/core/RegistryView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = Fuzz::Folder() + QStringLiteral("/LocalMachine.reg");
    Fuzz::Write(path, text);
    RegistryView view = RegistryView::FromFile(path);

    // The names the file itself uses, asked for again: "[root\key]" opens a key, "name"= reads a value.
    uint32_t key = 0;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']') && line.size() >= 2) {
            if (key != 0)
                Fuzz::Expect(view.RegCloseKey(key) == Reg::ERROR_SUCCESS, "an open key closes");
            key = 0;
            const QString full = QString::fromLatin1(line.mid(1, line.size() - 2));
            const qsizetype slash = full.indexOf(QLatin1Char('\\'));
            view.RegOpenKeyEx(Reg::HKEY_LOCAL_MACHINE, slash < 0 ? QString() : full.mid(slash + 1),
                              Reg::KEY_READ, key);
            continue;
        }
        if (key == 0)
            continue;
        const qsizetype quote = line.indexOf('"', 1);
        const QString name =
            line.startsWith('"') && quote > 0 ? QString::fromLatin1(line.mid(1, quote - 1)) : QString();
        for (uint32_t room : {0u, 4u, 1024u}) {
            uint32_t type = 0;
            uint32_t cb = room;
            QByteArray value;
            const int32_t r = view.RegQueryValueEx(key, name, type, value, cb);
            Fuzz::Expect(r != Reg::ERROR_SUCCESS || (cb == uint32_t(value.size()) && cb <= room),
                         "a value read fits the room given and says its size");
            Fuzz::Expect(r != Reg::ERROR_MORE_DATA || cb > room, "a value too large says how large");
        }
    }
    uint32_t denied = 0;
    Fuzz::Expect(view.RegOpenKeyEx(Reg::HKEY_LOCAL_MACHINE, QString(), Reg::KEY_SET_VALUE, denied) ==
                     Reg::ERROR_ACCESS_DENIED,
                 "the machine registry is read only");
    return 0;
}

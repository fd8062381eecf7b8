/*
 * Parses ".reg" text into a table of keys and answers open, query and close calls shaped like
 * those of the Windows registry. parse(), AddDefault() and RegOpenKeyEx() all name a key through
 * keyId(), so differently written paths meet in one m_keys entry. An open handle maps to that name
 * rather than to the key itself, and each query looks the key up again. MachineRegistry() reads
 * the file afresh on each call and then puts a default underneath it.
 */
#include "platform/core/RegistryView.h"

#include "platform/core/AppPaths.h"
#include "platform/core/PlainFile.h"

#include <QFile>
#include <QStandardPaths>

namespace
{

// Accepts the long and short names in any case. 0 means an unknown root; the real ones all have
// the top bit set.
uint32_t rootOf(const QString& name)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("HKEY_LOCAL_MACHINE") || n == QLatin1String("HKLM"))
        return Reg::HKEY_LOCAL_MACHINE;
    if (n == QLatin1String("HKEY_CURRENT_USER") || n == QLatin1String("HKCU"))
        return Reg::HKEY_CURRENT_USER;
    if (n == QLatin1String("HKEY_CLASSES_ROOT") || n == QLatin1String("HKCR"))
        return Reg::HKEY_CLASSES_ROOT;
    if (n == QLatin1String("HKEY_USERS") || n == QLatin1String("HKU"))
        return Reg::HKEY_USERS;
    return 0;
}

// A quoted text starting at `from` (just after the opening quote); \\ and \" are the escapes.
bool unquote(const QByteArray& line, qsizetype& at, QByteArray& out)
{
    out.clear();
    while (at < line.size()) {
        const char c = line[at++];
        if (c == '"')
            return true;
        // Whatever follows a backslash is taken as it is, so C:\\Tools becomes C:\Tools and an
        // escaped quote does not end the text. On success `at` is just past the closing quote.
        if (c == '\\' && at < line.size())
            out += line[at++];
        else
            out += c;
    }
    return false;
}

bool hexBytes(const QByteArray& text, QByteArray& out)
{
    out.clear();
    for (const QByteArray& part : text.split(',')) {
        const QByteArray p = part.trimmed();
        // Empty pieces are skipped, so a trailing comma does no harm and an empty list gives a
        // value of no bytes.
        if (p.isEmpty())
            continue;
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        if (!ok || v > 255)
            return false;
        out += char(v);
    }
    return true;
}

} // namespace

// Brings a path to one form: HKEY_LOCAL_MACHINE with "\SOFTWARE/Vendor\" gives
// "80000002:software\vendor".
QString RegistryView::keyId(uint32_t root, const QString& path)
{
    QString p = path.toLower();
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return QString::number(root, 16) + QLatin1Char(':') + p;
}

RegistryView RegistryView::FromFile(const QString& path)
{
    RegistryView view;
    const Result<std::optional<QByteArray>> text = PlainFile::Read(path);
    if (!text) {
        view.m_readable = false;
        return view;
    }
    // No content without a failure means the file is missing; m_readable stays true, so opens
    // report a key not found instead of access denied.
    if (text.value())
        view.parse(*text.value());
    return view;
}

RegistryView RegistryView::FromText(const QByteArray& text)
{
    RegistryView view;
    view.parse(text);
    return view;
}

void RegistryView::parse(const QByteArray& text)
{
    // Lines that do not fit the form are passed over: one bad line must not hide the rest of the hive.
    Key* current = nullptr;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Cleared before the header is judged, so values below a malformed or unknown header
            // are dropped instead of landing in the previous key.
            current = nullptr;
            if (!line.endsWith(']'))
                continue;
            const QString full = QString::fromLatin1(line.mid(1, line.size() - 2));
            const qsizetype slash = full.indexOf(QLatin1Char('\\'));
            const uint32_t root = rootOf(slash < 0 ? full : full.left(slash));
            if (root == 0)
                continue;
            // Creates the key even if no value follows, so it can be opened; a repeated header
            // adds to the same key. An insertion may move the table's contents, but this is the
            // only one in the loop and it sets the pointer anew.
            current = &m_keys[keyId(root, slash < 0 ? QString() : full.mid(slash + 1))];
            continue;
        }
        if (current == nullptr)
            continue;
        QByteArray name;
        qsizetype at = 0;
        if (line.startsWith('@')) {
            // The name stays empty, and a query with an empty name finds this value.
            at = 1;
        } else if (line.startsWith('"')) {
            at = 1;
            if (!unquote(line, at, name))
                continue;
        } else {
            continue;
        }
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size() || line[at] != '=')
            continue;
        const QByteArray rest = line.mid(at + 1).trimmed();
        Value v;
        if (rest.startsWith('"')) {
            qsizetype q = 1;
            QByteArray textValue;
            if (!unquote(rest, q, textValue))
                continue;
            v.type = Reg::REG_SZ;
            // The NUL counts in the size: "text" is stored as five bytes.
            v.data = textValue + '\0';
        } else if (rest.startsWith("dword:")) {
            bool ok = false;
            const uint32_t n = rest.mid(6).trimmed().toUInt(&ok, 16);
            if (!ok)
                continue;
            v.type = Reg::REG_DWORD;
            // Shifting fixes the byte order whatever the host's: 0000000a becomes 0a 00 00 00.
            for (int i = 0; i < 4; ++i)
                v.data += char((n >> (8 * i)) & 0xFFu);
        } else if (rest.startsWith("hex(")) {
            const qsizetype close = rest.indexOf("):");
            bool ok = false;
            // The type is hexadecimal too. In "hex(4):0a" the close is at 5, so one character,
            // "4", is read from offset 4 and the bytes start at 7.
            v.type = rest.mid(4, close - 4).toUInt(&ok, 16);
            if (close < 0 || !ok || !hexBytes(rest.mid(close + 2), v.data))
                continue;
        } else if (rest.startsWith("hex:")) {
            v.type = 3;
            if (!hexBytes(rest.mid(4), v.data))
                continue;
        } else {
            continue;
        }
        // A later line of the same name replaces the earlier one.
        current->insert(QString::fromLatin1(name).toLower(), v);
    }
}

void RegistryView::AddDefault(uint32_t root, const QString& key, const QString& name, uint32_t type,
                              const QByteArray& data)
{
    // This makes the key if it is missing, so it can be opened afterwards.
    Key& k = m_keys[keyId(root, key)];
    if (!k.contains(name.toLower()))
        k.insert(name.toLower(), Value{type, data});
}

int32_t RegistryView::RegOpenKeyEx(uint32_t root, const QString& subKey, uint32_t samDesired, uint32_t& hKey)
{
    hKey = 0;
    // KEY_READ is 0x20019, so a request for 0x2001b leaves the bit 0x2 and is refused. This comes
    // before the lookup: a missing key is also denied when too much is asked.
    if (!m_readable || (samDesired & ~Reg::KEY_READ) != 0)
        return Reg::ERROR_ACCESS_DENIED;
    const QString id = keyId(root, subKey);
    if (!m_keys.contains(id))
        return Reg::ERROR_FILE_NOT_FOUND;
    hKey = m_nextHandle++;
    m_open.insert(hKey, id);
    return Reg::ERROR_SUCCESS;
}

int32_t RegistryView::RegQueryValueEx(uint32_t hKey, const QString& valueName, uint32_t& type,
                                      QByteArray& data, uint32_t& cbData) const
{
    const auto key = m_open.constFind(hKey);
    if (key == m_open.constEnd())
        return Reg::ERROR_INVALID_HANDLE;
    // On a const QHash this returns a copy and inserts nothing; the reference keeps the copy alive
    // while `v` points into it.
    const Key& values = m_keys[*key];
    const auto v = values.constFind(valueName.toLower());
    if (v == values.constEnd())
        return Reg::ERROR_FILE_NOT_FOUND;
    type = v->type;
    const uint32_t size = uint32_t(v->data.size());
    // The type is already set here. A five-byte value with cbData 4 returns cbData 5 and leaves
    // `data` alone, so a caller can ask for the size first.
    if (size > cbData) {
        cbData = size;
        return Reg::ERROR_MORE_DATA;
    }
    cbData = size;
    data = v->data;
    return Reg::ERROR_SUCCESS;
}

int32_t RegistryView::RegCloseKey(uint32_t hKey)
{
    return m_open.remove(hKey) ? Reg::ERROR_SUCCESS : Reg::ERROR_INVALID_HANDLE;
}

QString MachineHivePath()
{
    return MachineConfigFolderOf(ProgramFolder()) + QStringLiteral("/LocalMachine.reg");
}

RegistryView MachineRegistry()
{
    RegistryView view = RegistryView::FromFile(MachineHivePath());
    // Without a tool named in the hive, the first of the usual desktop tools that is installed.
    for (const char* tool : {"hardinfo", "kinfocenter", "gnome-system-monitor"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (found.isEmpty())
            continue;
        QByteArray commandLine = QFile::encodeName(found);
        // A path with a blank is quoted so that it still reads as one program name in a command
        // line.
        if (commandLine.contains(' '))
            commandLine = '"' + commandLine + '"';
        // Has no effect where the hive already has a PATH value. If the hive was unreadable the
        // value is added, but opens are still refused.
        view.AddDefault(Reg::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                        QStringLiteral("PATH"), Reg::REG_SZ, commandLine + '\0');
        break;
    }
    return view;
}

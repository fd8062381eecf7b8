#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

// The machine part of the registry, read only. It lives in one text file in the familiar ".reg" form,
// which the program ships a default of and an administrator may edit:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Key]
//   "Name"="text"            type 1, stored with its terminating NUL
//   "Count"=dword:0000000a   type 4, four bytes, least significant first
//   "Raw"=hex(4):0a,00,00,00 any type, the bytes as given
//   @="text"                 the key's unnamed value
//
// Lines starting with ";" or "#" are comments. Key and value names are compared without regard to case.
namespace Reg
{
constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr uint32_t HKEY_USERS = 0x80000003u;

constexpr int32_t ERROR_SUCCESS = 0;
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_ACCESS_DENIED = 5;
constexpr int32_t ERROR_INVALID_HANDLE = 6;
constexpr int32_t ERROR_MORE_DATA = 234;

constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_DWORD = 4;

constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_CREATE_LINK = 0x0020;
constexpr uint32_t READ_CONTROL = 0x00020000;
constexpr uint32_t KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
} // namespace Reg

class RegistryView
{
public:
    // A missing file gives a view without keys; an unreadable one a view whose every open is refused.
    static RegistryView FromFile(const QString& path);
    static RegistryView FromText(const QByteArray& text);

    // Adds a value unless the key already has one of that name (defaults under what the file says).
    void AddDefault(uint32_t root, const QString& key, const QString& name, uint32_t type,
                    const QByteArray& data);

    // The view is read only: asking for any right beyond reading is refused (ERROR_ACCESS_DENIED).
    int32_t RegOpenKeyEx(uint32_t root, const QString& subKey, uint32_t samDesired, uint32_t& hKey);
    // On entry cbData is the caller's buffer size; on return the value's size. A value larger than
    // the buffer gives ERROR_MORE_DATA and no data.
    int32_t RegQueryValueEx(uint32_t hKey, const QString& valueName, uint32_t& type, QByteArray& data,
                            uint32_t& cbData) const;
    int32_t RegCloseKey(uint32_t hKey);

private:
    struct Value {
        uint32_t type = 0;
        QByteArray data;
    };
    using Key = QHash<QString, Value>; // by lower-case value name

    static QString keyId(uint32_t root, const QString& path);
    void parse(const QByteArray& text);

    QHash<QString, Key> m_keys; // by root and lower-case path
    bool m_readable = true;
    QHash<uint32_t, QString> m_open;
    uint32_t m_nextHandle = 1;
};

// The machine hive beside the program.
QString MachineHivePath();
// The machine hive as it is now, with the system-information tool found on PATH as the MSINFO
// "PATH" value when the hive names none.
RegistryView MachineRegistry();

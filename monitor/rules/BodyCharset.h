#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// How a browser finds the charset of a page: a byte-order mark first, then the charset the
// Content-Type declares, then a <meta charset> or <meta http-equiv="Content-Type"> within the page's
// first 1,024 bytes, else UTF-8.
namespace BodyCharset
{

// What of the page the search for a <meta> looks at.
inline constexpr qsizetype SniffBytes = 1024;

struct Found {
    QString charset;        // lower case, as the decoder takes it ("utf-8", "windows-1252", "utf-16le")
    qsizetype bomBytes = 0; // the byte-order mark the page begins with, not the page's text
};

// The charset for a page that begins with `first` (its first SniffBytes, or all of a shorter page).
Found Of(QByteArrayView first, const QString& contentType);

// The charset a Content-Type value declares, lower case; empty when it declares none.
QString Declared(const QString& contentType);

// The charset a <meta> in `first` declares, lower case; empty when none does.
QString FromMeta(QByteArrayView first);

// A charset's label as a browser reads it: "latin1", "iso-8859-1" and "us-ascii" are windows-1252,
// "utf8" is utf-8, "utf-16" is utf-16le.
QString Label(const QString& name);

} // namespace BodyCharset

// The page's bytes as text in one charset (UTF-8 when this machine does not know it), piece by piece:
// a character split between two pieces comes whole.
class PageText
{
public:
    explicit PageText(const QString& charset);
    ~PageText();
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;

    QString Decode(QByteArrayView bytes);

private:
    QByteArray m_utf8Pending; // the start of a character whose rest is still to come
    bool m_utf8Start = true;  // nothing of the page decoded yet
    struct Iconv;
    std::unique_ptr<Iconv> m_iconv;
};

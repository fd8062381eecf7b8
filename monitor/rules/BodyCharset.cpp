#include "monitor/rules/BodyCharset.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <iconv.h>
#include <utility>

namespace
{

// The decoded text of one call to iconv at most; a longer piece is decoded in steps.
constexpr qsizetype kDecodeStep = 64 * 1024;

// How many bytes at the end of `bytes` begin a UTF-8 sequence whose rest has not come yet.
qsizetype unfinishedUtf8(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= qMin<qsizetype>(3, bytes.size()); ++back) {
        const auto c = uchar(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead lies further back
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/';
}

// The attributes of one tag, from just past its name to its '>': name=value pairs, values quoted or
// not, names lower case.
QList<std::pair<QByteArray, QByteArray>> attributes(const QByteArray& tag)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    qsizetype i = 0;
    const qsizetype n = tag.size();
    while (i < n) {
        while (i < n && isSpace(tag[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isSpace(tag[i]) && tag[i] != '=')
            ++i;
        const QByteArray name = tag.mid(nameStart, i - nameStart).toLower();
        while (i < n && isSpace(tag[i]) && tag[i] != '/')
            ++i;
        QByteArray value;
        if (i < n && tag[i] == '=') {
            ++i;
            while (i < n && isSpace(tag[i]))
                ++i;
            if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const qsizetype end = tag.indexOf(quote, i);
                value = tag.mid(i, (end < 0 ? n : end) - i);
                i = end < 0 ? n : end + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isSpace(tag[i]))
                    ++i;
                value = tag.mid(valueStart, i - valueStart);
            }
        }
        if (!name.isEmpty())
            out.append({name, value});
        else if (i == nameStart)
            ++i;
    }
    return out;
}

} // namespace

namespace BodyCharset
{

QString Label(const QString& name)
{
    QString n = name.trimmed().toLower();
    if (n == QStringLiteral("utf8") || n == QStringLiteral("unicode-1-1-utf-8"))
        return QStringLiteral("utf-8");
    if (n == QStringLiteral("latin1") || n == QStringLiteral("iso-8859-1") ||
        n == QStringLiteral("iso8859-1") || n == QStringLiteral("l1") || n == QStringLiteral("us-ascii") ||
        n == QStringLiteral("ascii") || n == QStringLiteral("cp1252") || n == QStringLiteral("iso_8859-1"))
        return QStringLiteral("windows-1252");
    if (n == QStringLiteral("utf-16") || n == QStringLiteral("unicode"))
        return QStringLiteral("utf-16le");
    return n;
}

QString Declared(const QString& contentType)
{
    for (const QString& part : contentType.split(u';')) {
        const QString p = part.trimmed();
        if (!p.startsWith(QStringLiteral("charset="), Qt::CaseInsensitive))
            continue;
        QString value = p.mid(8).trimmed();
        if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

QString FromMeta(QByteArrayView first)
{
    const QByteArray text = first.first(qMin(first.size(), SniffBytes)).toByteArray();
    const QByteArray lower = text.toLower();
    qsizetype at = 0;
    while ((at = lower.indexOf("<", at)) >= 0) {
        if (lower.mid(at, 4) == "<!--") {
            // What a comment holds declares nothing.
            const qsizetype end = lower.indexOf("-->", at + 4);
            if (end < 0)
                return {};
            at = end + 3;
            continue;
        }
        if (lower.mid(at, 5) != "<meta" || at + 5 >= lower.size() || !isSpace(lower[at + 5])) {
            ++at;
            continue;
        }
        const qsizetype end = lower.indexOf('>', at);
        if (end < 0)
            return {};
        QString charset;
        bool httpEquiv = false;
        QString fromContent;
        for (const auto& [name, value] : attributes(text.mid(at + 5, end - at - 5))) {
            if (name == "charset" && charset.isEmpty())
                charset = QString::fromLatin1(value).trimmed().toLower();
            else if (name == "http-equiv")
                httpEquiv = value.trimmed().toLower() == "content-type";
            else if (name == "content")
                fromContent = Declared(QString::fromLatin1(value));
        }
        QString found = !charset.isEmpty() ? charset : httpEquiv ? fromContent : QString();
        if (!found.isEmpty()) {
            // A page that a <meta> says is UTF-16 was read as ASCII to find it: it is not.
            if (found.startsWith(QStringLiteral("utf-16")))
                found = QStringLiteral("utf-8");
            return found;
        }
        at = end + 1;
    }
    return {};
}

Found Of(QByteArrayView first, const QString& contentType)
{
    if (first.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("utf-8"), 3};
    if (first.startsWith("\xFF\xFE"))
        return {QStringLiteral("utf-16le"), 2};
    if (first.startsWith("\xFE\xFF"))
        return {QStringLiteral("utf-16be"), 2};
    if (const QString declared = Declared(contentType); !declared.isEmpty())
        return {Label(declared)};
    if (const QString meta = FromMeta(first); !meta.isEmpty())
        return {Label(meta)};
    return {QStringLiteral("utf-8")};
}

} // namespace BodyCharset

// iconv's own word for "no converter" is the handle -1.
const iconv_t kNoConverter = iconv_t(-1); // NOLINT(performance-no-int-to-ptr)

struct PageText::Iconv {
    iconv_t cd = kNoConverter;
    QByteArray pending; // the start of a character whose rest is still to come
    ~Iconv()
    {
        if (cd != kNoConverter)
            iconv_close(cd);
    }
};

PageText::PageText(const QString& charset)
{
    const QString name = BodyCharset::Label(charset);
    if (name.isEmpty() || name == QStringLiteral("utf-8"))
        return;
    auto converter = std::make_unique<Iconv>();
    converter->cd = iconv_open("UTF-16LE", name.toLatin1().constData());
    if (converter->cd == kNoConverter)
        return; // a charset this machine does not know: read as UTF-8
    m_iconv = std::move(converter);
}

PageText::~PageText() = default;

QString PageText::Decode(QByteArrayView bytes)
{
    if (!m_iconv) {
        // Each piece is decoded on its own, its unfinished last character held for the next: Qt's
        // decoder, left inside a sequence at a piece's end, drops the character after it when the
        // sequence turns out broken.
        // The piece is read where it lies; only a character begun in the piece before is joined.
        QByteArray joined;
        QByteArrayView input = bytes;
        if (!m_utf8Pending.isEmpty()) {
            joined = std::exchange(m_utf8Pending, {});
            joined.append(bytes);
            input = joined;
        }
        const qsizetype unfinished = unfinishedUtf8(input);
        m_utf8Pending = input.last(unfinished).toByteArray();
        // A stateless decoder for each piece: fromUtf8 would drop a byte-order mark at the start of
        // every piece, where the page's own text may hold one, and a decoder with state would keep a
        // broken sequence at the piece's end instead of marking it.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        QString text = decoder.decode(input.chopped(unfinished));
        // A byte-order mark opens the page; it is not part of its text.
        if (m_utf8Start && !text.isEmpty()) {
            m_utf8Start = false;
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
        }
        return text;
    }
    QByteArray input = std::exchange(m_iconv->pending, {});
    input.append(bytes);
    QString text;
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    QByteArray out(kDecodeStep * 2, Qt::Uninitialized);
    while (inLeft > 0) {
        char* o = out.data();
        size_t outLeft = size_t(out.size());
        const size_t r = iconv(m_iconv->cd, &in, &inLeft, &o, &outLeft);
        text += QStringView(reinterpret_cast<const char16_t*>(out.constData()),
                            qsizetype((size_t(out.size()) - outLeft) / 2));
        if (r != size_t(-1) || errno == E2BIG)
            continue;
        if (errno == EINVAL) {
            m_iconv->pending = QByteArray(in, qsizetype(inLeft));
            break;
        }
        // A byte the charset has no character for stands as the replacement character.
        text += QChar(QChar::ReplacementCharacter);
        ++in;
        --inLeft;
    }
    return text;
}

#include "monitor/rules/ContentCheck.h"

#include <QRegularExpressionMatch>

namespace
{

// What a regular expression may look back on before the point where a search goes on.
constexpr qsizetype kContext = 256;
// The decoded text of one piece of a page at most; a longer piece is decoded in steps.
constexpr qsizetype kDecodeStep = 64 * 1024;

QRegularExpression::PatternOptions patternOptions(bool ignoreCase)
{
    return ignoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption;
}

} // namespace

StreamSearch::StreamSearch(const QString& pattern, bool regex, bool ignoreCase)
    : m_pattern(pattern), m_case(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive)
{
    if (regex)
        m_regex.emplace(pattern, patternOptions(ignoreCase));
}

void StreamSearch::Feed(const QString& piece)
{
    if (m_found || !m_failure.isEmpty() || piece.isEmpty())
        return;
    m_window += piece;
    search(false);
}

void StreamSearch::End()
{
    if (!m_found && m_failure.isEmpty())
        search(true);
    m_window.clear();
}

void StreamSearch::search(bool last)
{
    if (!m_regex) {
        if (m_window.indexOf(m_pattern, m_from, m_case) >= 0) {
            m_found = true;
            m_window.clear();
            return;
        }
        // A match that begins in this piece ends in the next: the pattern's length less one is kept.
        m_window = m_window.right(qMax<qsizetype>(0, m_pattern.size() - 1));
        m_from = 0;
        return;
    }
    if (!m_regex->isValid()) {
        m_failure =
            QStringLiteral("\"%1\" is not a regular expression: %2").arg(m_pattern, m_regex->errorString());
        return;
    }
    const QRegularExpressionMatch match =
        m_regex->match(m_window, m_from,
                       last ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch);
    // A valid expression whose match is not valid is one the engine gave up on (its stack or match
    // limit): that says nothing of the page, so it is no "does not contain".
    if (!match.isValid()) {
        m_failure =
            QStringLiteral("the regular expression \"%1\" is beyond the match engine's limits on this "
                           "page")
                .arg(m_pattern);
        m_window.clear();
        return;
    }
    if (match.hasMatch()) {
        m_found = true;
        m_window.clear();
        return;
    }
    // The search goes on where a match may still be under way, or else at the end; a little of what
    // lies before stays for the expression to look back on.
    const qsizetype resume = match.hasPartialMatch() ? match.capturedStart(0) : m_window.size();
    const qsizetype cut = qMax<qsizetype>(0, resume - kContext);
    m_window.remove(0, cut);
    m_from = resume - cut;
}

ContentCheck::ContentCheck(const PageCheckRules& rules, const QString& contentType)
    : m_rules(rules), m_contentType(contentType)
{
    if (!rules.MustContain.isEmpty())
        m_must.emplace(rules.MustContain, rules.ContentRegex, rules.ContentIgnoreCase);
    if (!rules.MustNotContain.isEmpty())
        m_mustNot.emplace(rules.MustNotContain, rules.ContentRegex, rules.ContentIgnoreCase);
}

void ContentCheck::Feed(QByteArrayView bytes)
{
    if (m_text) {
        search(bytes);
        return;
    }
    m_first += bytes;
    if (m_first.size() >= BodyCharset::SniffBytes)
        startText();
}

void ContentCheck::startText()
{
    const BodyCharset::Found found = BodyCharset::Of(m_first, m_contentType);
    m_text.emplace(found.charset);
    const QByteArray first = std::exchange(m_first, {});
    search(QByteArrayView(first).sliced(qMin(found.bomBytes, first.size())));
}

void ContentCheck::search(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size(); at += kDecodeStep) {
        const QString piece = m_text->Decode(bytes.sliced(at, qMin(kDecodeStep, bytes.size() - at)));
        if (m_must)
            m_must->Feed(piece);
        if (m_mustNot)
            m_mustNot->Feed(piece);
    }
}

QString ContentCheck::Verdict(bool cut)
{
    if (!m_text)
        startText();
    if (m_must) {
        m_must->End();
        if (!m_must->Failure().isEmpty())
            return NotEvaluatedReason(m_must->Failure());
        if (!m_must->Found())
            return ContentReason(true, m_rules.MustContain, cut);
    }
    if (m_mustNot) {
        m_mustNot->End();
        if (!m_mustNot->Failure().isEmpty())
            return NotEvaluatedReason(m_mustNot->Failure());
        if (m_mustNot->Found())
            return ContentReason(false, m_rules.MustNotContain, false);
    }
    return {};
}

QString NotEvaluatedReason(const QString& why)
{
    return QStringLiteral("the page check could not be evaluated: %1").arg(why);
}

QString ContentReason(bool mustContain, const QString& pattern, bool cut)
{
    QString reason = mustContain ? QStringLiteral("the page does not contain \"%1\"").arg(pattern)
                                 : QStringLiteral("the page contains \"%1\"").arg(pattern);
    if (cut)
        reason += QStringLiteral(" (only its first %1 MiB were read)").arg(ContentLimitBytes / (1024 * 1024));
    return reason;
}

Result<void> PatternUsable(const QString& pattern, bool regex)
{
    if (!regex || pattern.isEmpty())
        return {};
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return Failure{re.errorString()};
    return {};
}

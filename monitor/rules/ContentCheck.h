#pragma once

#include "monitor/rules/BodyCharset.h"
#include "monitor/rules/PageCheckRules.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <optional>

// Looks for one text or regular expression in a page that comes in pieces, keeping only what a match
// that began in one piece needs of it to end in the next.
class StreamSearch
{
public:
    StreamSearch(const QString& pattern, bool regex, bool ignoreCase);
    void Feed(const QString& piece);
    // The page has ended.
    void End();
    bool Found() const { return m_found; }
    // Why the search could not tell (an invalid expression, or one the engine gave up on); empty
    // when it could.
    const QString& Failure() const { return m_failure; }

private:
    void search(bool last);

    QString m_pattern;
    Qt::CaseSensitivity m_case;
    std::optional<QRegularExpression> m_regex;
    QString m_window;     // what is being searched: context, then the text still open
    qsizetype m_from = 0; // where in m_window the search begins; before it, context only
    bool m_found = false;
    QString m_failure;
};

// The verdict on a page's content: empty when it passes, else the reason it fails. The page is read in
// the charset a browser would find for it (BodyCharset), so its first bytes wait until that is known.
class ContentCheck
{
public:
    ContentCheck(const PageCheckRules& rules, const QString& contentType);
    void Feed(QByteArrayView bytes);
    // The page ended; `cut` when it went on beyond what was read.
    QString Verdict(bool cut);

private:
    void startText();
    void search(QByteArrayView bytes);

    PageCheckRules m_rules;
    QString m_contentType;
    QByteArray m_first; // the page's beginning, while its charset is not known yet
    std::optional<PageText> m_text;
    std::optional<StreamSearch> m_must;
    std::optional<StreamSearch> m_mustNot;
};

// "the page does not contain \"...\"" and "the page contains \"...\"", with a note when only the
// page's beginning was read.
QString ContentReason(bool mustContain, const QString& pattern, bool cut);

// "the page check could not be evaluated: <why>".
QString NotEvaluatedReason(const QString& why);

// Whether a rule's pattern can be used, or why not.
Result<void> PatternUsable(const QString& pattern, bool regex);

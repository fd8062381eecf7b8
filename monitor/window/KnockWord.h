#pragma once

#include <QByteArrayView>
#include <cstddef>

// The one word a later start says on the running instance's socket, and what the bytes heard so far
// make of it. Anything else is ignored: the socket is the user's own, but its bytes are not trusted.
namespace KnockWord
{

inline constexpr char kForward[] = "forward\n";
inline constexpr size_t kLength = sizeof kForward - 1;

enum class Heard {
    More,    // a beginning of the word: read on
    Forward, // the word, whole
    Drop,    // something else, or the peer stopped before the end: not read further
};

// `said` is everything read so far (never more than kLength bytes); `goesOn` is false once the peer
// closed or the read failed.
inline Heard Judge(QByteArrayView said, bool goesOn)
{
    const QByteArrayView word(kForward, qsizetype(kLength));
    if (goesOn && said.size() < word.size() && word.startsWith(said))
        return Heard::More;
    return said == word ? Heard::Forward : Heard::Drop;
}

} // namespace KnockWord

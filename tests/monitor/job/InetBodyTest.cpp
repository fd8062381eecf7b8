/*
 * Sends real requests over the loopback to a server scripted with one raw answer, and compares the
 * body, states, headers and problem text that the transfer component gives back. The helpers at
 * the top build compressed and chunked bodies; answer() then sets the limit, runs the request and
 * collects the body from within the state handler. The recurring rule is that a server which
 * answered has completed the request, even if its page is cut short or cannot be decoded. The body
 * limit decides whether a page is read at all.
 */
#include "tests/components/InetComponentFixture.h"

#include <zlib.h>

namespace
{

// deflate's stream with zlib's header (MAX_WBITS) or without (-MAX_WBITS).
QByteArray compressed(const QByteArray& text, int windowBits)
{
    // Zeroing the structure leaves the allocator fields null, which makes zlib use its own default
    // allocation; deflateInit2 needs them set before the call.
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream, so a single deflate call with Z_FINISH
    // can write everything and no output loop is needed. It has to come after the initialisation,
    // whose settings it uses.
    QByteArray out(int(deflateBound(&z, uLong(text.size()))) + 32, '\0');
    // The cast only satisfies zlib's declaration of next_in; deflate reads the input and does not
    // write to it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray gzipped(const QByteArray& text)
{
    // Adding 16 to the window bits tells zlib to write a gzip header and an 8-byte trailer with
    // the check sum and length, instead of the zlib wrapper. The row that breaks the check sum
    // relies on those last 8 bytes.
    return compressed(text, 16 + MAX_WBITS);
}

// Each piece becomes one chunk with its size in hexadecimal: "come" gives "4;ext=1", and the 16
// bytes of " to the shop</p>" give "10;ext=1". The extension and the trailer are there to be
// skipped by the reader. Pieces must not be empty, since a chunk of size 0 would end the body
// early.
QByteArray chunked(const QList<QByteArray>& pieces)
{
    QByteArray out;
    for (const QByteArray& p : pieces)
        out += QByteArray::number(p.size(), 16) + ";ext=1\r\n" + p + "\r\n";
    return out + "0\r\nX-Trailer: yes\r\n\r\n";
}

// The transfer component asked for the body, against a server scripted to give one answer.
class InetBody : public InetComponent
{
protected:
    // Runs one request against `reply` and keeps the body as GetChunk gives it, state by state.
    int16_t answer(const QByteArray& reply, qint64 limit, bool closeAfter = true,
                   const QString& operation = QStringLiteral("GET"))
    {
        // A new server for each call, with body and states emptied below, lets one test call this
        // several times on the same component.
        server = std::make_unique<ScriptedServer>();
        server->reply = reply;
        server->closeAfter = closeAfter;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(server->Listen(QHostAddress::LocalHost));
        body.clear();
        states.clear();
        inet->SetBodyLimit(limit);
        // Set before Execute so that no state is missed. The body is drained at every state, in
        // pieces of at most 7 bytes until an empty one comes; a page of 26 bytes thus takes at
        // least four calls, which shows that the pieces join without loss or repetition.
        inet->StateChanged = [this](int16_t s) {
            states.push_back(s);
            for (QByteArray c = inet->GetChunk(7); !c.isEmpty(); c = inet->GetChunk(7))
                body += c;
            if (s == IInet::icError || s == IInet::icResponseCompleted)
                codeAtEnd = inet->ResponseCode();
        };
        inet->Execute(QStringLiteral("http://127.0.0.1:%1/page").arg(server->Port()), operation);
        EXPECT_TRUE(QTest::qWaitFor([this] { return ended(); }, 10000));
        // -1 stands for a request that reported no state at all, so that back() is not called on
        // an empty list.
        return states.empty() ? int16_t(-1) : states.back();
    }

    std::unique_ptr<ScriptedServer> server;
    QByteArray body;
};

// A limit of 0 means that no body is wanted. The request must then not offer any compression, and
// the single icResponseReceived shows that the unread body causes no further reports.
TEST_F(InetBody, WithoutALimitTheRequestIsAsBeforeAndNoBodyIsRead)
{
    EXPECT_EQ(answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 0), IInet::icResponseCompleted);
    EXPECT_FALSE(server->Request().contains("Accept-Encoding"));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(std::count(states.begin(), states.end(), IInet::icResponseReceived), 1);
}

TEST_F(InetBody, AskedForTheBodyTheRequestTakesGzip)
{
    answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 100);
    EXPECT_TRUE(server->Request().contains("\r\nAccept-Encoding: gzip, deflate\r\nConnection: close\r\n\r\n"))
        << server->Request().constData();
}

// The reply is the raw bytes the server sends; the body is what must come out after the chunks and
// the compression are undone. The flag `cut` is true only where the limit ended the reading, not
// where the server closed early.
struct BodyRow {
    const char* name;
    QByteArray reply;
    qint64 limit;
    bool closeAfter;
    int16_t state;
    QByteArray body;
    bool cut;
};

// InetBody is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in the Test base a second time.
class InetBodies : public InetBody, public ::testing::WithParamInterface<BodyRow>
{
};

TEST_P(InetBodies, TheBodyAsThePageHasIt)
{
    const BodyRow& r = GetParam();
    EXPECT_EQ(answer(r.reply, r.limit, r.closeAfter), r.state) << "code " << codeAtEnd;
    EXPECT_EQ(body, r.body);
    EXPECT_EQ(inet->BodyCut(), r.cut);
}

// 26 bytes long, as the fixed Content-Length values in the rows say; changing the text means
// changing them too. Its first 10 bytes, "<p>Welcome", are what the rows with a limit of 10
// expect.
const QByteArray page = "<p>Welcome to the shop</p>";

// Where closeAfter is false, the component has to find the end from the length, the last chunk or
// the status. The limit counts decoded bytes, so the gzip rows with a limit of 10 also give ten
// characters of text. GzipChunked splits right after the 10-byte gzip header, and
// ZlibDeflateChunked inside the 2-byte zlib header, so the choice between zlib and raw deflate
// cannot be made from the first piece alone. A page that cannot be decoded gives an empty body but
// still a completed request.
INSTANTIATE_TEST_SUITE_P(
    Answers, InetBodies,
    ::testing::Values(
        BodyRow{"Length", "HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n" + page, 1000, false,
                IInet::icResponseCompleted, page, false},
        BodyRow{"Chunked",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                    chunked({"<p>Wel", "come", " to the shop</p>"}),
                1000, false, IInet::icResponseCompleted, page, false},
        BodyRow{"GzipChunked",
                "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                    chunked({gzipped(page).left(10), gzipped(page).mid(10)}),
                1000, false, IInet::icResponseCompleted, page, false},
        BodyRow{"GzipLength",
                "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                    QByteArray::number(gzipped(page).size()) + "\r\n\r\n" + gzipped(page),
                1000, false, IInet::icResponseCompleted, page, false},
        BodyRow{"UntilClose", "HTTP/1.1 200 OK\r\n\r\n" + page, 1000, true, IInet::icResponseCompleted, page,
                false},
        BodyRow{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", 1000, false, IInet::icResponseCompleted, "",
                false},
        BodyRow{"EmptyLength", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 1000, false,
                IInet::icResponseCompleted, "", false},
        BodyRow{"OverTheLimit", "HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n" + page, 10, false,
                IInet::icResponseCompleted, page.left(10), true},
        BodyRow{"GzipOverTheLimit",
                "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                    QByteArray::number(gzipped(page).size()) + "\r\n\r\n" + gzipped(page),
                10, false, IInet::icResponseCompleted, page.left(10), true},
        // The limit is reached before the compressed data turns out broken (its check sum): the page
        // is what was read, whatever the rest is and however it arrived.
        BodyRow{"GzipBrokenBeyondTheLimit",
                "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                    QByteArray::number(gzipped(page).size()) + "\r\n\r\n" + gzipped(page).chopped(8) +
                    QByteArray(8, 'x'),
                10, false, IInet::icResponseCompleted, page.left(10), true},
        BodyRow{"BrokenChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n",
                1000, false, IInet::icResponseCompleted, "", false},
        BodyRow{"ClosedShort", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + page, 1000, true,
                IInet::icResponseCompleted, page, false},
        BodyRow{"RawDeflate",
                "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " +
                    QByteArray::number(compressed(page, -MAX_WBITS).size()) + "\r\n\r\n" +
                    compressed(page, -MAX_WBITS),
                1000, false, IInet::icResponseCompleted, page, false},
        BodyRow{"ZlibDeflateChunked",
                "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n" +
                    chunked({compressed(page, MAX_WBITS).left(1), compressed(page, MAX_WBITS).mid(1)}),
                1000, false, IInet::icResponseCompleted, page, false},
        BodyRow{"Brotli",
                "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 4\r\n\r\n\x1b\x35\x00\xf8", 1000,
                false, IInet::icResponseCompleted, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The server answered, so the request completes; what its page holds cannot be judged, and why is said.
TEST_F(InetBody, ABodyThatCannotBeReadSaysWhy)
{
    // The second row counts body bytes, 53 of 5,053; the third counts the chunk framing as well,
    // as "5", "hello" and their two line ends make 10. With "gzip, br" only the unreadable coding
    // is named, but with "gzip, deflate" the combination is, since each could be read alone.
    const struct {
        QByteArray reply;
        bool closeAfter;
        const char* problem;
    } rows[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         "the answer's chunks cannot be read: a chunk size is not a hexadecimal number"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5053\r\n\r\n" + QByteArray(53, 'x'), true,
         "the answer ended after 53 of 5,053 bytes"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
         "the answer ended after 10 bytes, before its last chunk"},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip, br\r\nContent-Length: 3\r\n\r\nabc", false,
         "the page is encoded as br, which Tavisent cannot read"},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello", false,
         "the page's gzip coding cannot be read"},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip, deflate\r\nContent-Length: 5\r\n\r\nhello", false,
         "the page is encoded as gzip, deflate, which Tavisent cannot read"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(answer(row.reply, 1000, row.closeAfter), IInet::icResponseCompleted) << row.problem;
        EXPECT_EQ(codeAtEnd, 0);
        // The component is reused from row to row, so the good answer at the end also shows that
        // an earlier problem does not linger.
        EXPECT_EQ(inet->AnswerProblem(), QString::fromUtf8(row.problem));
    }
}

// The answer to HEAD announces 26 bytes that never come. Waiting for them would keep the request
// from completing.
TEST_F(InetBody, AHeadRequestHasNoBodyWhateverItsLengthSays)
{
    EXPECT_EQ(answer("HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n", 1000, false, QStringLiteral("HEAD")),
              IInet::icResponseCompleted);
    EXPECT_TRUE(body.isEmpty());
}

// The interim 100 answer comes first and has its own empty line; taking it for the real one would
// lose the content type. The limit is 0, so headers are kept even when no body is read. Names are
// looked up without regard to case, a missing one gives an empty string, and no name gives the
// whole block from the status line on.
TEST_F(InetBody, TheHeadersOfTheFinalAnswer)
{
    answer("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\n"
           "Content-Length: 2\r\n\r\nok",
           0);
    EXPECT_EQ(inet->GetHeader(QStringLiteral("content-type")), "text/html; charset=iso-8859-1");
    EXPECT_TRUE(inet->GetHeader().startsWith("HTTP/1.1 200 OK\r\nContent-Type:"))
        << inet->GetHeader().toStdString();
    EXPECT_TRUE(inet->GetHeader(QStringLiteral("X-None")).isEmpty());
    EXPECT_TRUE(inet->CertificateEnds().isEmpty());
}

} // namespace

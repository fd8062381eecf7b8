#pragma once

#include "monitor/loadtimes/AppendingLog.h"
#include "monitor/loadtimes/LogLines.h"

#include <vector>

namespace LoadTimes
{

// The records read from a log's lines, one a line that parses, in the file's order. The last line
// has no line end until the next entry is written; its record is kept at the end and replaced by
// the next read.
template <class Record> class LogRecords : private LineSink
{
public:
    using Parser = bool (*)(const char* begin, const char* end, LocalTimeMapper& mapper, Record& out);

    LogRecords(const QString& path, Parser parse) : m_file(path), m_parse(parse) {}

    // Reads what the file gained. Returns true when the records may have changed.
    bool Refresh() { return m_file.Read(*this); }
    const std::vector<Record>& Records() const { return m_records; }
    const AppendingLog& File() const { return m_file; }
    AppendingLog& File() { return m_file; }

private:
    // A large read (the first one of a long log) makes room at once instead of doubling its way up.
    static constexpr qint64 kLargeRead = 1 << 20;
    static constexpr qint64 kBytesPerLineGuess = 56; // a little less than the shortest entries

    void Restart() override
    {
        m_records.clear();
        m_records.shrink_to_fit();
        m_committed = 0;
    }
    void Expect(qint64 bytes) override
    {
        if (bytes > kLargeRead)
            m_records.reserve(m_records.size() + size_t(bytes / kBytesPerLineGuess));
    }
    void Line(const char* begin, const char* end) override
    {
        Tail(begin, end); // the previous read's last line, now read whole, or a new one
        m_committed = m_records.size();
    }
    void Tail(const char* begin, const char* end) override
    {
        m_records.resize(m_committed);
        Record r;
        if (m_parse(begin, end, m_mapper, r))
            m_records.push_back(r);
    }

    AppendingLog m_file;
    Parser m_parse;
    LocalTimeMapper m_mapper;
    std::vector<Record> m_records;
    size_t m_committed = 0; // records of lines that have their line end
};

} // namespace LoadTimes

#pragma once
// The data-stream provider's journal: every record it holds only in memory (the cache and the
// batches waiting for the stream's or the fallback's answer), kept on disk as it changes, so that
// a killed process loses none of them. The next start reads the journal back and the provider
// takes the records up again.
//
// Format: one ordinary text file in the data folder (FILE_NAME), appended with plain write(2)
// calls and never rewritten in place. Each line is one entry:
//   "+" followed by a record's JSON text (framework writer: one line, as it escapes line feeds)
//   "-" followed by the ids of settled records, separated by spaces
// A record is pending from its "+" line until a "-" line names its "event_info_id": it was
// delivered, is on disk in the local event store, or could never be sent. Replay keeps the
// pending records in the order they were added; a last line without its line feed (a write cut
// short by the kill) and lines that do not read are skipped and counted.
//
// Durability: data handed to write(2) is the kernel's, so it survives the death of the process
// (SIGKILL, a crash) without an fsync per record; a power cut may lose the newest entries (the
// local store's own saves are flushed to the device). Trimming keeps the file small: when nothing
// is pending it is truncated to nothing; when it has grown past COMPACT_MIN_BYTES and is mostly
// settled entries, the pending lines are written to a new file that replaces it by rename. Open()
// does the same with what an earlier run left.
//
// Hosts whose files live elsewhere (the browser keeps the data folder in IndexedDB) learn of
// every change through ChangedHook: it is called once after each append, truncation and
// replacement has reached the file, and is the one place where "this append is done" is said.
// The browser build's provider opens the journal only once such a hook is installed: a journal
// written back later than it changed would come back stale, and send again what was sent since.
//
// Main thread only (the provider's thread). A journal that cannot be opened or written logs once
// and goes on without a file: the records then live in memory only, as they would without it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/utils/value.h"

namespace VXAnalytics::Analytics
{

class RecordJournal
{
public:
    // The journal's name in the data folder.
    static constexpr const char* FILE_NAME = "analytics_journal.txt";
    // Longest journal Open() reads; what lies beyond is ignored (and logged).
    static constexpr std::size_t MAX_REPLAY_BYTES = 64u << 20;
    // A file this large is compacted once less than a quarter of it is pending.
    static constexpr std::size_t COMPACT_MIN_BYTES = 1u << 20;

    // Told the journal's path after a change reached its file. Process-wide; main thread.
    using ChangedHook = std::function<void(const std::string& path)>;
    // Installs (or clears, with nullptr) the hook; returns the previous one.
    static ChangedHook SetChangedHook(ChangedHook hook);
    // Whether a hook is installed.
    static bool HasChangedHook();

    // What Open() found in the file an earlier run left.
    struct ReplayReport
    {
        std::size_t added = 0;       // "+" lines read
        std::size_t settled = 0;     // ids settled by "-" lines
        std::size_t unreadable = 0;  // lines that were neither (damage), or records without an id
        bool tornTail = false;       // the last line had no line feed
        bool truncated = false;      // the file was longer than MAX_REPLAY_BYTES
    };

    // Counters of this run.
    struct Stats
    {
        std::size_t appends = 0;        // entries written
        std::size_t truncations = 0;    // empty again
        std::size_t compactions = 0;    // replaced by its pending lines
        std::size_t writeFailures = 0;  // entries that could not be written
    };

    RecordJournal() = default;
    ~RecordJournal();
    RecordJournal(const RecordJournal&) = delete;
    RecordJournal& operator=(const RecordJournal&) = delete;

    // Opens the journal at `path` (created 0600), reads back the records an earlier run left
    // pending, oldest first, and leaves the file holding just those. On failure the journal
    // stays closed (logged) and the result is empty.
    std::vector<VXCore::Utils::Value> Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    const ReplayReport& Replayed() const { return m_replayed; }

    // Appends a record that carries `id` (its "event_info_id"; letters, digits, '-' and '_') and
    // whose JSON text is `json`. Does nothing for an id already pending. False when the record is
    // not on disk (closed journal, unusable id, failed write). One write(2).
    bool Add(const std::string& id, std::string_view json);

    // Settles every pending record among `ids` (other ids are ignored): one write(2) of a "-"
    // line, or a truncation when nothing stays pending.
    void Settle(const std::vector<std::string>& ids);

    bool IsPending(const std::string& id) const { return m_pending.count(id) != 0; }
    std::size_t PendingCount() const { return m_pending.size(); }
    // Bytes in the file now.
    std::uint64_t FileBytes() const { return m_fileBytes; }
    const Stats& GetStats() const { return m_stats; }

    // Closes the file; pending records stay in it for the next Open().
    void Close();

private:
    struct Pending
    {
        std::uint64_t order = 0;  // when it was added
        std::string line;         // its "+" line, line feed included
    };

    // Writes `text` at the end of the file; on a short write the file is cut back to where it
    // was, so that no half line joins the next one. True when all of it was written.
    bool Append(std::string_view text);
    // Replaces the file by one holding only the pending lines; false (file unchanged) on failure.
    bool Rewrite();
    void CompactIfWorthIt();
    // The one place a change of the file is announced.
    void Changed();
    // Logs `what` (with errno's text) the first time something fails.
    void Failed(const std::string& what);

    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_fileBytes = 0;
    std::uint64_t m_pendingBytes = 0;
    std::uint64_t m_nextOrder = 0;
    std::unordered_map<std::string, Pending> m_pending;
    ReplayReport m_replayed;
    Stats m_stats;
    bool m_reportedFailure = false;
};

}  // namespace VXAnalytics::Analytics

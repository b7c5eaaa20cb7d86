// RecordJournal: replay at open, appends, settling, truncation and compaction.
//
// Sections: helpers, replay, writing, trimming.

#include "analytics/providers/record_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "analytics/providers/analytic_provider_local_storage.h"
#include "core/utils/json_serializer.h"
#include "engine/platform/log.h"

namespace VXAnalytics::Analytics
{
namespace
{
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

RecordJournal::ChangedHook& Hook()
{
    static RecordJournal::ChangedHook s_hook;
    return s_hook;
}

// Ids go into "-" lines between spaces: only characters that cannot split or end a line.
bool IsUsableId(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c)
                       {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                  (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
                       });
}

// Writes all of `text` to `fd`; the number of bytes that made it.
std::size_t WriteAll(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// At most `limit` bytes of the file at `path` (one more tells that it is longer); empty when there
// is none. False when it exists but cannot be read.
bool ReadPrefix(const std::string& path, std::size_t limit, std::string& outText)
{
    outText.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        outText.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit + 1));
    char buffer[64 * 1024];
    bool ok = true;
    while (outText.size() <= limit)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        outText.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Opens `path` for appending (created 0600) and takes the journal's lock on it; -1 on failure,
// with errno set (EWOULDBLOCK: another process holds it).
int OpenForAppend(const std::string& path, int extraFlags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | extraFlags, 0600);
    if (fd < 0)
        return -1;
    // Two copies of the game over one data folder would trim each other's records.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fchmod(fd, 0600);
    return fd;
}
}  // namespace

RecordJournal::ChangedHook RecordJournal::SetChangedHook(ChangedHook hook)
{
    ChangedHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

bool RecordJournal::HasChangedHook()
{
    return static_cast<bool>(Hook());
}

RecordJournal::~RecordJournal()
{
    Close();
}

void RecordJournal::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    m_pendingBytes = 0;
    m_fileBytes = 0;
}

// ---------------------------------------------------------------------------------------------
// Replay

std::vector<Value> RecordJournal::Open(const std::string& path)
{
    Close();
    m_path = path;
    m_replayed = {};
    m_reportedFailure = false;

    // Locked before it is read: a copy of the game still running owns what is in it.
    m_fd = OpenForAppend(path, 0);
    if (m_fd < 0)
    {
        Failed("cannot open the journal " + path);
        return {};
    }
    std::string text;
    if (!ReadPrefix(path, MAX_REPLAY_BYTES, text))
    {
        Failed("cannot read the journal " + path);
        Close();
        return {};
    }
    if (text.size() > MAX_REPLAY_BYTES)
    {
        m_replayed.truncated = true;
        text.resize(MAX_REPLAY_BYTES);
    }

    // Every "+" line in order; which of them are still pending is known only at the end.
    std::vector<std::pair<std::string, Value>> added;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            m_replayed.tornTail = true;
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        const std::string_view rest = line.substr(std::min<std::size_t>(1, line.size()));
        if (!line.empty() && line.front() == '+')
        {
            bool ok = false;
            Value record = JsonSerializer::JsonDecode(rest, ok);
            std::string id =
                ok && record.IsMap() ? AnalyticProviderLocalStorage::RecordId(record) : std::string();
            if (!IsUsableId(id))
                ++m_replayed.unreadable;
            else
            {
                ++m_replayed.added;
                if (m_pending.count(id) == 0)
                {
                    Pending& pending = m_pending[id];
                    pending.order = m_nextOrder++;
                    pending.line.assign(line.data(), line.size() + 1);  // with its line feed
                    m_pendingBytes += pending.line.size();
                    added.emplace_back(std::move(id), std::move(record));
                }
            }
        }
        else if (!line.empty() && line.front() == '-')
        {
            std::size_t at = 0;
            while (at < rest.size())
            {
                std::size_t next = rest.find(' ', at);
                if (next == std::string_view::npos)
                    next = rest.size();
                if (next > at)
                {
                    const auto it = m_pending.find(std::string(rest.substr(at, next - at)));
                    if (it != m_pending.end())
                    {
                        m_pendingBytes -= it->second.line.size();
                        m_pending.erase(it);
                        ++m_replayed.settled;
                    }
                }
                at = next + 1;
            }
        }
        else
        {
            ++m_replayed.unreadable;
        }
        start = end + 1;
    }

    std::vector<Value> records;
    records.reserve(m_pending.size());
    std::unordered_set<std::string> taken;
    for (auto& [id, record] : added)
        if (m_pending.count(id) != 0 && taken.insert(id).second)
            records.push_back(std::move(record));

    if (m_replayed.truncated)
        engine::Log::Warning("analytics journal: " + path + " is larger than " +
                             std::to_string(MAX_REPLAY_BYTES) + " bytes; only its start was read");
    if (m_replayed.unreadable > 0 || m_replayed.tornTail)
        engine::Log::Warning("analytics journal: skipped " + std::to_string(m_replayed.unreadable) +
                             " unreadable lines" + (m_replayed.tornTail ? " and a cut-off last line" : ""));
    if (!records.empty())
        engine::Log::Info("analytics journal: " + std::to_string(records.size()) +
                          " records not yet sent or stored by the last run");

    // The file is left holding exactly the pending records.
    if (m_pending.empty())
    {
        if (::ftruncate(m_fd, 0) != 0)
        {
            Failed("cannot empty the journal " + path);
            Close();
            return records;
        }
        m_fileBytes = 0;
        if (!text.empty())
            Changed();
    }
    else if (!Rewrite())
    {
        Close();
    }
    return records;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool RecordJournal::Add(const std::string& id, std::string_view json)
{
    if (m_fd < 0)
        return false;
    if (m_pending.count(id) != 0)
        return true;
    if (!IsUsableId(id) || json.find('\n') != std::string_view::npos)
    {
        engine::Log::Warning("analytics journal: a record with an unusable id or text was not kept");
        return false;
    }
    std::string line;
    line.reserve(json.size() + 2);
    line.push_back('+');
    line.append(json);
    line.push_back('\n');
    if (!Append(line))
        return false;
    m_pendingBytes += line.size();
    Pending& pending = m_pending[id];
    pending.order = m_nextOrder++;
    pending.line = std::move(line);
    return true;
}

void RecordJournal::Settle(const std::vector<std::string>& ids)
{
    if (m_fd < 0 || m_pending.empty())
        return;
    std::string line = "-";
    std::size_t count = 0;
    for (const std::string& id : ids)
    {
        const auto it = m_pending.find(id);
        if (it == m_pending.end())
            continue;
        m_pendingBytes -= it->second.line.size();
        m_pending.erase(it);
        if (count++ > 0)
            line.push_back(' ');
        line += id;
    }
    if (count == 0)
        return;
    if (m_pending.empty() && ::ftruncate(m_fd, 0) == 0)
    {
        // Appends go on at the (new) end of the file.
        m_fileBytes = 0;
        ++m_stats.truncations;
        Changed();
        return;
    }
    line.push_back('\n');
    Append(line);
    CompactIfWorthIt();
}

bool RecordJournal::Append(std::string_view text)
{
    const std::size_t written = WriteAll(m_fd, text);
    if (written == text.size())
    {
        m_fileBytes += text.size();
        ++m_stats.appends;
        Changed();
        return true;
    }
    ++m_stats.writeFailures;
    const int error = errno;
    // A half line would swallow the next entry at replay.
    if (written > 0 && ::ftruncate(m_fd, static_cast<off_t>(m_fileBytes)) != 0)
        m_fileBytes += written;  // it stays; replay skips the merged line
    errno = error;
    Failed("cannot write to the journal " + m_path);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Trimming

void RecordJournal::CompactIfWorthIt()
{
    if (m_fileBytes >= COMPACT_MIN_BYTES && m_pendingBytes * 4 < m_fileBytes)
        Rewrite();
}

bool RecordJournal::Rewrite()
{
    std::vector<const Pending*> ordered;
    ordered.reserve(m_pending.size());
    for (const auto& [id, pending] : m_pending)
        ordered.push_back(&pending);
    std::sort(ordered.begin(), ordered.end(),
              [](const Pending* a, const Pending* b) { return a->order < b->order; });
    std::string text;
    text.reserve(static_cast<std::size_t>(m_pendingBytes));
    for (const Pending* pending : ordered)
        text += pending->line;

    // The new file takes the old one's place whole, or not at all.
    const std::string next = m_path + ".new";
    const int fd = OpenForAppend(next, O_TRUNC);
    if (fd < 0)
    {
        Failed("cannot create " + next);
        return false;
    }
    // A rename that overtakes its data after a power cut would leave an empty journal: this is
    // the one flush, and it happens only when a file full of settled entries is replaced.
    if (WriteAll(fd, text) != text.size() || ::fdatasync(fd) != 0 ||
        ::rename(next.c_str(), m_path.c_str()) != 0)
    {
        const int error = errno;
        ::close(fd);
        ::unlink(next.c_str());
        errno = error;
        Failed("cannot replace the journal " + m_path);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_fileBytes = text.size();
    ++m_stats.compactions;
    Changed();
    return true;
}

void RecordJournal::Changed()
{
    if (const ChangedHook& hook = Hook())
        hook(m_path);
}

void RecordJournal::Failed(const std::string& what)
{
    const std::string reason =
        errno == EWOULDBLOCK ? "another copy of the game is using it" : std::strerror(errno);
    if (m_reportedFailure)
        return;
    m_reportedFailure = true;
    engine::Log::Warning("analytics journal: " + what + " (" + reason +
                         "); records not yet sent live in memory only");
}

}  // namespace VXAnalytics::Analytics

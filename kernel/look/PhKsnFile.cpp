#include "kernel/look/PhKsnFile.h"

#include "framework/core/ByteFields.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"

#include <array>
#include <cstring>

namespace ph {
namespace {

constexpr size_t kDepthAt = VALCLASSID_SIZE;
constexpr int32_t kEndDepth = -1;
constexpr const char* kEndId = "end";

// A depth the reader can place after an entry of depth `previous` (-1 before the first).
bool Placeable(int32_t depth, int previous) {
    return depth >= 0 && depth <= KSN_MAX_DEPTH && depth <= previous + 1;
}

void AppendEntry(std::vector<uint8_t>& out, const VALCLASSID& record, int32_t depth) {
    const size_t at = out.size();
    out.resize(at + KSN_ENTRY_SIZE);
    const std::span<uint8_t> entry(out.data() + at, KSN_ENTRY_SIZE);
    EncodeValClassId(record, entry.first<VALCLASSID_SIZE>());
    fw::le::PutI32(entry.data() + kDepthAt, depth);
}

// Takes the entries of a scheme one at a time, in file order.
class KsnDecoder {
public:
    // False once the list has ended (the end entry, or an entry that cannot be placed).
    bool Add(std::span<const uint8_t, KSN_ENTRY_SIZE> entry) {
        const int32_t depth = fw::le::GetI32(entry.data() + kDepthAt);
        if (depth < 0) return false;
        if (!Placeable(depth, previous_)) {
            scheme_.damaged = true;
            scheme_.error.Format("The quantities file is damaged: entry %zu has depth %d after "
                                 "depth %d.",
                                 scheme_.classes.size() + 1, static_cast<int>(depth), previous_);
            return false;
        }
        scheme_.classes.push_back({DecodeValClassId(entry.first<VALCLASSID_SIZE>()), depth});
        previous_ = depth;
        return true;
    }
    KsnScheme Finish() { return std::move(scheme_); }

private:
    KsnScheme scheme_;
    int previous_ = -1;
};

} // namespace

std::vector<uint8_t> EncodeKsn(std::span<const ValClassNode> classes) {
    std::vector<uint8_t> out;
    out.reserve((classes.size() + 1) * KSN_ENTRY_SIZE);
    int previous = -1;
    for (const ValClassNode& node : classes) {
        // A depth the reader would not place would silently cut the scheme there.
        if (!Placeable(node.depth, previous)) {
            CString text;
            text.Format(
                "Quantity class '%s' has depth %d after depth %d.",
                CString(node.record.id, static_cast<int>(strnlen(node.record.id, 32))).c_str(),
                node.depth, previous);
            throw CException(text.str());
        }
        AppendEntry(out, node.record, node.depth);
        previous = node.depth;
    }
    VALCLASSID end;
    std::memset(&end, 0, sizeof end);
    std::memcpy(end.id, kEndId, std::strlen(kEndId));
    AppendEntry(out, end, kEndDepth);
    return out;
}

KsnScheme DecodeKsn(std::span<const uint8_t> bytes) {
    KsnDecoder decoder;
    for (size_t at = 0; bytes.size() - at >= KSN_ENTRY_SIZE; at += KSN_ENTRY_SIZE) {
        if (!decoder.Add(bytes.subspan(at).first<KSN_ENTRY_SIZE>())) break;
    }
    return decoder.Finish();
}

void WriteKsnFile(const char* path, std::span<const ValClassNode> classes) {
    const std::vector<uint8_t> bytes = EncodeKsn(classes);
    fw::ReplaceFileContents(path, bytes.data(), bytes.size());
}

KsnScheme ReadKsnFile(const char* path) {
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    KsnDecoder decoder;
    std::array<uint8_t, KSN_ENTRY_SIZE> entry{};
    // Entry by entry, so that nothing past the end entry is read.
    while (file.Read(entry.data(), KSN_ENTRY_SIZE) == KSN_ENTRY_SIZE) {
        if (!decoder.Add(entry)) break;
    }
    return decoder.Finish();
}

} // namespace ph

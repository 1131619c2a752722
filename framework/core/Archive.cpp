/*
 * Moves numbers, strings and whole object graphs between memory and a CFile through one buffer,
 * storing or loading for the archive's whole life. Classes and objects share one running index on
 * both sides, so storing and loading must meet them in the same order for a back reference to find
 * its target. Loaded objects are also listed with their ownership state. Nested load scopes use
 * that list to delete what a failed load made, while objects that were taken over stay with their
 * owners. Close writes out or gives back buffered bytes before it detaches the file; Abort just
 * detaches.
 */
#include "framework/core/Archive.h"

#include "framework/core/CodePage.h"
#include "framework/core/File.h"
#include "framework/core/Numbers.h"

#include <algorithm>
#include <exception>
#include <new>

namespace {

// Object and class tags.
constexpr uint16_t kNullTag = 0x0000;
// Followed by the schema, the name length and the name; the class then takes the next index.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Announces that the real tag follows in 32 bits, so index 0x7FFF itself can't use the short form.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// The largest index the tags can carry.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
// A stored class name is shorter than this.
constexpr unsigned kMaxClassName = 64;

// A name from a file as printable text for a message.
std::string Printable(const char* bytes, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Bytes outside 0x20 to 0x7E become '?', so damaged names can't put control characters
        // into a message.
        s += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return s;
}

} // namespace

// The buffer has at least 64 bytes. When loading, the end pointer starts at the buffer's start,
// meaning nothing is there yet and the first read must fill it; when storing, it marks the end of
// the free room.
CArchive::CArchive(CFile* pFile, unsigned nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_bLoading((nMode & load) != 0),
      m_buf(static_cast<size_t>(std::max(nBufSize, 64))), m_nUncaught(std::uncaught_exceptions()) {
    if (!pFile) throw CArchiveException(CArchiveException::generic, "Archive: no file");
    m_lpBufCur = m_buf.data();
    m_lpBufMax = m_bLoading ? m_buf.data() : m_buf.data() + m_buf.size();
    m_loadArray.emplace_back(); // index 0: null
    if (m_bLoading) SyncFilePosition();
}

CArchive::~CArchive() {
    if (!m_pFile) return;
    // More exceptions in flight than at construction means the archive is being unwound by a
    // failure, so its buffered bytes are dropped instead of written. An archive built during an
    // earlier unwinding still closes normally.
    if ((m_nMode & bNoFlushOnDelete) || std::uncaught_exceptions() > m_nUncaught) {
        Abort();
        return;
    }
    // A destructor must not let an exception out, so a failing last write is swallowed here;
    // callers who need to know about it call Close themselves.
    try {
        Close();
    } catch (...) {
        Abort();
    }
}

void CArchive::Throw(CArchiveException::Cause cause, const std::string& what) const {
    std::string text = "Archive";
    if (m_pFile && !m_pFile->GetFilePath().IsEmpty()) {
        text += " " + m_pFile->GetFilePath().ToUtf8();
    }
    throw CArchiveException(cause, text + ": " + what);
}

void CArchive::CheckOpen() const {
    if (!m_pFile) Throw(CArchiveException::generic, "used after Close or Abort");
}

void CArchive::Flush() {
    CheckOpen();
    if (!m_bLoading) {
        WriteBuffer();
        return;
    }
    // Give the unconsumed bytes back to the file.
    const auto unread = static_cast<int64_t>(m_lpBufMax - m_lpBufCur);
    // With 100 bytes in the buffer and 30 consumed, the file moves back 70, to the byte the next
    // reader expects.
    if (unread > 0) m_pFile->Seek(-unread, CFile::current);
    m_lpBufCur = m_lpBufMax = m_buf.data();
    // The file may be moved by others after a flush, so position and length are asked for again at
    // the next fill.
    m_bFilePosKnown = false;
}

void CArchive::Close() {
    CheckOpen();
    // If the flush throws, the archive is still attached, and the destructor finishes the
    // detaching.
    Flush();
    Abort();
}

void CArchive::Abort() {
    m_pFile = nullptr;
    // No room and nothing buffered: the next access takes the slow path, which refuses.
    m_lpBufCur = m_lpBufMax = m_buf.data();
}

// --- Buffer ---

void CArchive::WriteBuffer() {
    const auto pending = static_cast<uint32_t>(m_lpBufCur - m_buf.data());
    // The cursor goes back before the write, so a write that throws leaves nothing pending and
    // Close in the destructor doesn't write the same bytes again.
    m_lpBufCur = m_buf.data();
    if (pending) m_pFile->Write(m_buf.data(), pending);
}

void CArchive::SyncFilePosition() {
    if (m_bFilePosKnown) return;
    m_filePos = m_pFile->GetPosition();
    m_fileLen = m_pFile->GetLength();
    m_bFilePosKnown = true;
}

// Keeps the unconsumed bytes and reads more behind them until at least `n` are there.
void CArchive::FillBuffer(size_t n) {
    // n must not exceed the buffer size: with a full buffer nothing more can be requested, and the
    // loop ends in the end-of-file exception.
    SyncFilePosition();
    size_t have = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
    if (have && m_lpBufCur != m_buf.data()) std::memmove(m_buf.data(), m_lpBufCur, have);
    m_lpBufCur = m_buf.data();
    m_lpBufMax = m_buf.data() + have;
    while (have < n) {
        const uint64_t inFile = m_fileLen > m_filePos ? m_fileLen - m_filePos : 0;
        // Asks for all that the buffer can hold and the file still has, not just n, so that small
        // reads after this one are served from memory.
        const auto want = static_cast<uint32_t>(std::min<uint64_t>(m_buf.size() - have, inFile));
        const uint32_t got = want ? m_pFile->Read(m_buf.data() + have, want) : 0;
        if (got == 0) Throw(CArchiveException::endOfFile, "unexpected end of file");
        have += got;
        m_filePos += got;
        m_lpBufMax = m_buf.data() + have;
    }
}

void CArchive::PrepareWrite(size_t n) {
    if (m_bLoading) Throw(CArchiveException::readOnly, "writing to an archive that loads");
    CheckOpen();
    // Writing out empties the whole buffer, which makes room for n up to its size. Callers pass 0
    // when they want just the checks of mode and open file.
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < n) WriteBuffer();
    m_lpBufMax = m_buf.data() + m_buf.size();
}

void CArchive::PrepareRead(size_t n) {
    if (!m_bLoading) Throw(CArchiveException::writeOnly, "reading from an archive that stores");
    CheckOpen();
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < n) FillBuffer(n);
}

uint64_t CArchive::GetBytesLeft() {
    if (!m_bLoading) Throw(CArchiveException::writeOnly, "reading from an archive that stores");
    CheckOpen();
    SyncFilePosition();
    const uint64_t inFile = m_fileLen > m_filePos ? m_fileLen - m_filePos : 0;
    // Bytes already buffered lie before m_filePos, so they are added to the rest of the file: 20
    // buffered and 500 behind them give 520.
    return static_cast<uint64_t>(m_lpBufMax - m_lpBufCur) + inFile;
}

void CArchive::CheckBytesLeft(uint64_t nBytes) {
    // Called before memory is allocated for a stored length, so a damaged length fails here
    // instead of requesting gigabytes.
    if (GetBytesLeft() < nBytes) {
        Throw(CArchiveException::endOfFile,
              "damaged data: " + fw::FormatC("%llu", static_cast<unsigned long long>(nBytes)) +
                  " bytes expected, fewer left");
    }
}

// --- Raw bytes ---

unsigned CArchive::Read(void* lpBuf, unsigned nMax) {
    if (nMax == 0) return 0;
    // The whole request is checked first, so a block that is too long fails before a byte is
    // consumed.
    CheckBytesLeft(nMax);
    auto* out = static_cast<uint8_t*>(lpBuf);
    size_t left = nMax;
    // The buffered part goes first. With a buffer of 4096 bytes, 100 of them unread, a request for
    // 5000 copies 100 and reads 4900 directly; a request for 300 copies 100 and refills for the
    // other 200.
    const size_t buffered = std::min<size_t>(left, static_cast<size_t>(m_lpBufMax - m_lpBufCur));
    std::memcpy(out, m_lpBufCur, buffered);
    m_lpBufCur += buffered;
    out += buffered;
    left -= buffered;
    if (left >= m_buf.size()) {
        // A big block goes straight from the file into its place.
        while (left) {
            const uint32_t got = m_pFile->Read(out, static_cast<uint32_t>(left));
            if (got == 0) Throw(CArchiveException::endOfFile, "unexpected end of file");
            out += got;
            left -= got;
            // Direct reads bypass FillBuffer, so the position is advanced here; GetBytesLeft would
            // otherwise count these bytes as still to come.
            m_filePos += got;
        }
    } else if (left) {
        FillBuffer(left);
        std::memcpy(out, m_lpBufCur, left);
        m_lpBufCur += left;
    }
    return nMax;
}

void CArchive::Write(const void* lpBuf, unsigned nMax) {
    if (nMax == 0) return;
    PrepareWrite(0);
    const auto* in = static_cast<const uint8_t*>(lpBuf);
    if (nMax <= static_cast<size_t>(m_lpBufMax - m_lpBufCur)) {
        std::memcpy(m_lpBufCur, in, nMax);
        m_lpBufCur += nMax;
        return;
    }
    // Earlier bytes must reach the file before this block, or a direct write would overtake them.
    // The emptied buffer then holds a block smaller than itself.
    WriteBuffer();
    if (nMax >= m_buf.size()) {
        m_pFile->Write(in, nMax);
    } else {
        std::memcpy(m_lpBufCur, in, nMax);
        m_lpBufCur += nMax;
    }
}

// --- Strings and counts ---

CArchive& CArchive::operator<<(const char* text) {
    WriteCString(CString(text));
    return *this;
}

void CArchive::WriteCString(const CString& s) {
    const auto n = static_cast<uint32_t>(s.GetLength());
    // Lengths to 254 take one byte, lengths to 65533 take FF and a word, longer ones FF, FFFF and
    // 32 bits. A length of 300 becomes FF, 0x012C. The word form stops before 0xFFFE because that
    // value marks UTF-16 text.
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << n;
    }
    Write(s.c_str(), n);
}

// The length prefix; FF FEFF before it marks a string of UTF-16 characters.
uint32_t CArchive::ReadStringLength(bool* pbWide) {
    *pbWide = false;
    const auto b = Get<uint8_t>();
    if (b < 0xFF) return b;
    auto w = Get<uint16_t>();
    if (w == 0xFFFE) {
        *pbWide = true;
        // After the wide mark the prefix starts over with a byte, and the length then counts
        // 16-bit units, not bytes.
        const auto b2 = Get<uint8_t>();
        if (b2 < 0xFF) return b2;
        w = Get<uint16_t>();
    }
    if (w < 0xFFFF) return w;
    return Get<uint32_t>();
}

void CArchive::ReadCString(CString& s) {
    bool wide = false;
    const uint32_t n = ReadStringLength(&wide);
    // Doubled in 64 bits, since a count of 0x80000000 or more would wrap to a small size in 32.
    const uint64_t bytes = wide ? uint64_t{n} * 2 : n;
    CheckBytesLeft(bytes);
    if (!wide) {
        std::string text(n, '\0');
        Read(text.data(), n);
        s = CString(std::move(text));
        return;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    Read(raw.data(), static_cast<unsigned>(bytes));
    std::string text;
    text.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        char32_t c = LoadLE<uint16_t>(&raw[2 * i]);
        // A high surrogate joins the low one behind it into one character: D83D DE00 gives 0x10000
        // + 0xF400 + 0x200 = 0x1F600. The result can therefore be shorter than n. A surrogate
        // without its partner is converted as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
            const char32_t lo = LoadLE<uint16_t>(&raw[2 * i + 2]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        text += static_cast<char>(fw::UnicodeToCp1250(c));
    }
    s = CString(std::move(text));
}

void CArchive::WriteCount(uint32_t dwCount) {
    // 65535 itself takes the long form, because 0xFFFF in the word announces the 32-bit count.
    if (dwCount < 0xFFFF) {
        *this << static_cast<uint16_t>(dwCount);
    } else {
        *this << static_cast<uint16_t>(0xFFFF) << dwCount;
    }
}

uint32_t CArchive::ReadCount() {
    const auto w = Get<uint16_t>();
    const uint32_t n = w < 0xFFFF ? w : Get<uint32_t>();
    // Assumes at least one byte for each counted element, so a count above the bytes left is
    // refused before the caller sizes an array with it.
    CheckBytesLeft(n);
    return n;
}

// --- Objects ---

uint32_t CArchive::NextIndex() {
    // Loading and storing both number through here, and the limit keeps an index clear of the
    // class bit in a 32-bit tag.
    if (m_nMapCount > kMaxMapCount) Throw(CArchiveException::badIndex, "too many objects");
    return m_nMapCount++;
}

// A reference to something stored before: the short form while the index fits.
void CArchive::WriteTag(uint32_t index, bool isClass) {
    // Index 5 is written as 0x0005 for an object and 0x8005 for a class. From 0x7FFF on the long
    // form is needed: a short class tag would become 0xFFFF, the mark of a new class.
    if (index < kBigObjectTag) {
        *this << static_cast<uint16_t>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << (isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    PrepareWrite(0);
    if (!pClassRef || pClassRef->m_wSchema == fw::kNoSchema) {
        Throw(CArchiveException::badClass, std::string("class cannot be archived: ") +
                                               (pClassRef ? pClassRef->m_lpszClassName : "(none)"));
    }
    // The name and schema are written at the first use of a class; later uses refer to its index.
    const auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, true);
        return;
    }
    const size_t len = std::strlen(pClassRef->m_lpszClassName);
    if (len >= kMaxClassName) {
        Throw(CArchiveException::badClass,
              std::string("class name too long: ") + pClassRef->m_lpszClassName);
    }
    *this << kNewClassTag << static_cast<uint16_t>(pClassRef->m_wSchema)
          << static_cast<uint16_t>(len);
    Write(pClassRef->m_lpszClassName, static_cast<unsigned>(len));
    m_storeMap.emplace(pClassRef, NextIndex());
}

void CArchive::WriteObject(const CObject* pOb) {
    PrepareWrite(0);
    if (!pOb) {
        *this << kNullTag;
        return;
    }
    // Looked up by address, so an object reached by several pointers is stored once and a cycle of
    // pointers ends here.
    const auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, false);
        return;
    }
    // The class is numbered before the object: if n is the next free index and the class is new,
    // the class gets n and the object n + 1. LoadNewObject relies on this order.
    WriteClass(pOb->GetRuntimeClass());
    // The object takes its index before its data, so objects inside it number after it.
    m_storeMap.emplace(pOb, NextIndex());
    // Serialize handles both directions and so isn't const; the cast lets a const object be
    // stored.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, unsigned* pSchema,
                                         uint32_t* pObTag) {
    PrepareRead(0);
    // After a failed object read the indexes may point to deleted objects or be out of step with
    // the file, so the archive refuses further ones.
    if (m_bBroken) Throw(CArchiveException::generic, "an object before could not be read");
    const auto tag = Get<uint16_t>();
    const CRuntimeClass* pClass = nullptr;
    if (tag == kNewClassTag) {
        const auto schema = Get<uint16_t>();
        const auto len = Get<uint16_t>();
        if (len >= kMaxClassName) {
            Throw(CArchiveException::badClass,
                  "class name of " + fw::FormatC("%u", unsigned{len}) + " characters");
        }
        // Zero filled and longer than the longest accepted name, so the name is terminated without
        // further work.
        char name[kMaxClassName] = {};
        Read(name, len);
        pClass = CRuntimeClass::FromName(name);
        // A zero byte inside the stored name would cut it short and could match another class; the
        // length comparison refuses that.
        if (!pClass || std::strlen(name) != len) {
            Throw(CArchiveException::badClass, "unknown class " + Printable(name, len));
        }
        if (pClass->m_wSchema != schema) {
            Throw(CArchiveException::badSchema, "class " + std::string(name) + " has schema " +
                                                    fw::FormatC("%u", unsigned{schema}) +
                                                    ", expected " +
                                                    fw::FormatC("%u", pClass->m_wSchema));
        }
        // The counter and the array must advance together, because an index is a position in
        // m_loadArray.
        NextIndex();
        m_loadArray.push_back({pClass, nullptr});
    } else {
        // Brings both forms to 32 bits: 0x8005 becomes 0x80000005 and 0x0005 stays 5, so one test
        // of the top bit tells class from object.
        const uint32_t obTag = tag == kBigObjectTag
                                   ? Get<uint32_t>()
                                   : ((tag & kClassTag) ? kBigClassTag : 0) | (tag & ~kClassTag);
        if (!(obTag & kBigClassTag)) {
            if (!pObTag) Throw(CArchiveException::badIndex, "object where a class was expected");
            *pObTag = obTag;
            // A null class tells the caller that the tag names an existing object, or none when it
            // is 0.
            return nullptr;
        }
        const uint32_t index = obTag & ~kBigClassTag;
        // An entry without a class belongs to an object or to index 0, so such a class reference
        // comes from damaged data.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].pClass) {
            Throw(CArchiveException::badIndex, "class index " + fw::FormatC("%u", index));
        }
        pClass = m_loadArray[index].pClass;
    }
    if (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested)) {
        Throw(CArchiveException::badClass, std::string("class ") + pClass->m_lpszClassName +
                                               " where " + pClassRefRequested->m_lpszClassName +
                                               " was expected");
    }
    if (pSchema) *pSchema = pClass->m_wSchema;
    return pClass;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
    if (IsStoring()) {
        WriteClass(pClassRef);
    } else {
        // Reads and checks the class record alone; its index is taken even though the result isn't
        // used, which keeps later references in step.
        ReadClass(pClassRef);
    }
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested, bool* pbCreated) {
    if (pbCreated) *pbCreated = false;
    try {
        return ReadObjectTag(pClassRefRequested, pbCreated);
    } catch (...) {
        // Objects made so far may be deleted by now: no later reference may reach them.
        m_bBroken = true;
        throw;
    }
}

CObject* CArchive::ReadObjectTag(const CRuntimeClass* pClassRefRequested, bool* pbCreated) {
    uint32_t obTag = 0;
    const CRuntimeClass* pClass = ReadClass(pClassRefRequested, nullptr, &obTag);
    if (pClass) return LoadNewObject(pClass, pbCreated);
    if (obTag == 0) return nullptr;
    // The index must lie in the array and belong to an object, not to a class.
    if (obTag >= m_loadArray.size() || m_loadArray[obTag].pClass) {
        Throw(CArchiveException::badIndex, "object index " + fw::FormatC("%u", obTag));
    }
    CObject* pOb = m_loadArray[obTag].pObject;
    // The entry is emptied when its object is dropped, for example by DiscardObject; a later
    // reference to it is refused instead of returning a deleted object.
    if (!pOb) Throw(CArchiveException::badIndex, "object index " + fw::FormatC("%u", obTag));
    // ReadClass returns before its own class check for a reference, so the check is made here on
    // the object itself.
    if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested)) {
        Throw(CArchiveException::badClass,
              std::string("object of class ") + pOb->GetRuntimeClass()->m_lpszClassName +
                  " where " + pClassRefRequested->m_lpszClassName + " was expected");
    }
    return pOb;
}

// --- Load scopes

CArchive::LoadScope::LoadScope(CArchive& ar)
    : m_ar(ar), m_nStart(ar.m_created.size()), m_nUncaught(std::uncaught_exceptions()) {
    ++m_ar.m_nScopes;
}

CArchive::LoadScope::~LoadScope() {
    --m_ar.m_nScopes;
    // A failure deletes what was created since this scope began. A nested scope that succeeds
    // leaves its objects listed, so that an enclosing load can still delete them if it fails
    // later.
    if (std::uncaught_exceptions() > m_nUncaught) {
        m_ar.DropCreated(m_nStart, true);
    } else if (m_ar.m_nScopes == 0) {
        // The outermost load is done: what nobody took over is the caller's.
        m_ar.m_created.clear();
        m_ar.m_untaken.clear();
    }
}

bool CArchive::LoadScope::Holds(const CObject* pOb) const {
    const auto it = m_ar.m_untaken.find(pOb);
    // True for an object made within this scope that has no owner yet; one from before the scope
    // doesn't count.
    return it != m_ar.m_untaken.end() && it->second >= m_nStart;
}

void CArchive::LoadScope::TakeOver(const CObject* pOb, const char* what) {
    // An object can be taken once. A second owner finds it gone from m_untaken and gets an
    // exception, which prevents a double delete.
    if (!Holds(pOb)) m_ar.Throw(CArchiveException::badIndex, std::string(what) + " shared");
    const auto it = m_ar.m_untaken.find(pOb);
    m_ar.m_created[it->second].taken = true;
    m_ar.m_untaken.erase(it);
}

void CArchive::DropCreated(size_t start, bool failed) noexcept {
    // Runs from the newest to the oldest and skips taken objects, since their owners delete them.
    // The index entry is emptied but kept, so that later objects keep their numbers.
    for (size_t i = m_created.size(); i-- > start;) {
        const Created& c = m_created[i];
        if (c.taken) continue;
        m_untaken.erase(c.pObject);
        m_loadArray[c.index].pObject = nullptr;
        delete c.pObject;
    }
    m_created.resize(start);
    if (failed) m_bBroken = true;
}

void CArchive::DiscardObject() {
    // Within a scope of its own, so that what the read made is still listed afterwards.
    LoadScope scope(*this);
    const size_t start = m_created.size();
    ReadObject(nullptr);
    // The read succeeded, so the archive isn't marked broken and can go on with the data behind
    // the discarded object.
    DropCreated(start, false);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClassRefRequested, const char* what) {
    LoadScope scope(*this);
    CObject* pOb = ReadObject(pClassRefRequested);
    // A stored reference to an earlier object fails here, because the caller needs an object that
    // is its own. A null is returned without a takeover.
    if (pOb) scope.TakeOver(pOb, what);
    return pOb;
}

CObject* CArchive::LoadNewObject(const CRuntimeClass* pClass, bool* pbCreated) {
    if (!pClass->m_pfnCreateObject) {
        Throw(CArchiveException::badClass,
              std::string("class cannot be created: ") + pClass->m_lpszClassName);
    }
    // Each nested object adds a level of recursion, so the limit stops damaged or very deep data
    // before the stack runs out.
    if (m_nDepth >= kMaxObjectDepth) {
        Throw(CArchiveException::generic, "objects nested too deeply");
    }
    // Checked before the object exists: NextIndex below would otherwise throw while nobody was
    // there to delete it.
    if (m_nMapCount > kMaxMapCount) Throw(CArchiveException::badIndex, "too many objects");
    CObject* pOb = nullptr;
    try {
        pOb = pClass->CreateObject();
    } catch (const std::bad_alloc&) {
        pOb = nullptr;
    }
    if (!pOb) throw CMemoryException();
    // The object takes its index before its data, so references inside it can reach it. It opens
    // the scope of its own load: a failure deletes it with what its load made.
    const uint32_t index = NextIndex();
    LoadScope scope(*this);
    try {
        m_loadArray.push_back({nullptr, pOb});
        m_created.push_back({pOb, index, false});
        m_untaken.emplace(pOb, m_created.size() - 1);
    } catch (...) {
        // Until all three lists have the object, the scope can't be relied on to delete it. Its
        // entries are removed first and it is deleted here, so the scope doesn't delete it a
        // second time.
        if (m_loadArray.size() > index) m_loadArray[index].pObject = nullptr;
        if (!m_created.empty() && m_created.back().pObject == pOb) m_created.pop_back();
        m_untaken.erase(pOb);
        delete pOb;
        throw;
    }
    ++m_nDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        --m_nDepth;
        throw;
    }
    --m_nDepth;
    // Set after Serialize succeeded, and just for a new object; a null or a back reference leaves
    // it false.
    if (pbCreated) *pbCreated = true;
    return pOb;
}

// --- Free operators ---

CArchive& operator<<(CArchive& ar, const CString& s) {
    ar.WriteCString(s);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s) {
    ar.ReadCString(s);
    return ar;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb) {
    // No class is requested, so the caller must check the type of what comes back.
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
    pOb = ar.ReadObject(nullptr);
    return ar;
}

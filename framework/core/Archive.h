#pragma once
// CArchive: the class framework's persistent-object stream over a CFile, byte for byte and
// little-endian whatever the host.
//
// Stream forms:
//   numbers      little-endian, at their width (char/BYTE 1, short/WORD 2, int/LONG/DWORD/float 4,
//                int64/double 8; note that `long` is 64 bits here: use LONG for 32)
//   string       length < 0xFF: u8 | < 0xFFFE: FF u16 | else: FF FFFF u32; then the bytes, no 0.
//                Read also: FF FEFF + length in the same form + UTF-16LE characters.
//   count        < 0xFFFF: u16 | else: FFFF u32
//   object       u16 tag:  0000 null
//                          FFFF new class: u16 schema, u16 name length (< 64), name; the object
//                               follows
//                          8000|n class seen before as index n; the object follows
//                          0001..7FFE object stored before as that index
//                          7FFF u32 follows: bit 31 set = class index, else object index
//                One index sequence from 1 numbers classes and objects in their order of first
//                appearance (a new class, then its object); every archive starts it afresh.
//
// An archive starts at the file's current position. It buffers; after Flush() the file position
// is exact (right after the last byte written or consumed), so a caller may take
// GetFile()->GetPosition() for in-place rewriting later, or seek the file itself and go on.
// Reading checks every length, count and size against the bytes left before allocating; damaged
// input throws CArchiveException (endOfFile, badClass, badSchema, badIndex, generic).
//
// Objects made while loading. Every object that ReadObject creates stays in the archive's care
// until it is taken over: by an owner (ReadOwnedObject, fw::ReadOwnedList, or LoadScope::TakeOver),
// or, when the outermost load has succeeded, by the caller. A load that fails (an object's
// Serialize, or a LoadScope left by an exception) deletes the objects created within it that
// nobody took over, each once, the latest first, so inner objects go before those that hold them;
// what an owner took over goes with the owner. Owners take over only objects their own read
// created: a back-reference (to an object read before, or to one still being read, such as the
// owner itself) cannot be owned twice and is refused.

#include "framework/core/Exceptions.h"
#include "framework/core/Object.h"
#include "framework/core/String.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

class CFile;

class CArchive {
public:
    enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // `nBufSize` is the buffer size; `lpBuf` is accepted for the old call form and not used.
    CArchive(CFile* pFile, unsigned nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes the archive (storing: writes what is buffered) unless bNoFlushOnDelete was given or
    // an exception is on its way; errors there are swallowed, so call Close() to learn of them.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes the buffer out. Loading: moves the file back to the first unconsumed byte.
    void Flush();
    // Flush, then detach from the file (the file stays open).
    void Close();
    // Detaches without writing; never throws.
    void Abort();

    // Raw bytes. Read takes exactly `nMax` bytes or throws endOfFile without consuming any.
    unsigned Read(void* lpBuf, unsigned nMax);
    void Write(const void* lpBuf, unsigned nMax);

    // Loading: the bytes between the read position and the end of the file.
    uint64_t GetBytesLeft();
    // Loading: throws endOfFile unless at least `nBytes` are left.
    void CheckBytesLeft(uint64_t nBytes);

    CArchive& operator<<(char v) { return Put(static_cast<uint8_t>(v)); }
    CArchive& operator<<(signed char v) { return Put(static_cast<uint8_t>(v)); }
    CArchive& operator<<(unsigned char v) { return Put(v); }
    CArchive& operator<<(short v) { return Put(static_cast<uint16_t>(v)); }
    CArchive& operator<<(unsigned short v) { return Put(v); }
    CArchive& operator<<(int v) { return Put(static_cast<uint32_t>(v)); }
    CArchive& operator<<(unsigned v) { return Put(v); }
    CArchive& operator<<(long v) { return Put(static_cast<uint64_t>(v)); }
    CArchive& operator<<(unsigned long v) { return Put(static_cast<uint64_t>(v)); }
    CArchive& operator<<(long long v) { return Put(static_cast<uint64_t>(v)); }
    CArchive& operator<<(unsigned long long v) { return Put(static_cast<uint64_t>(v)); }
    CArchive& operator<<(float v) { return Put(std::bit_cast<uint32_t>(v)); }
    CArchive& operator<<(double v) { return Put(std::bit_cast<uint64_t>(v)); }
    // A text in the string form.
    CArchive& operator<<(const char* text);
    // No form for these: a bool or a stray pointer would silently pick a number.
    CArchive& operator<<(bool) = delete;

    CArchive& operator>>(char& v) {
        v = static_cast<char>(Get<uint8_t>());
        return *this;
    }
    CArchive& operator>>(signed char& v) {
        v = static_cast<signed char>(Get<uint8_t>());
        return *this;
    }
    CArchive& operator>>(unsigned char& v) {
        v = Get<uint8_t>();
        return *this;
    }
    CArchive& operator>>(short& v) {
        v = static_cast<short>(Get<uint16_t>());
        return *this;
    }
    CArchive& operator>>(unsigned short& v) {
        v = Get<uint16_t>();
        return *this;
    }
    CArchive& operator>>(int& v) {
        v = static_cast<int>(Get<uint32_t>());
        return *this;
    }
    CArchive& operator>>(unsigned& v) {
        v = Get<uint32_t>();
        return *this;
    }
    CArchive& operator>>(long& v) {
        v = static_cast<long>(Get<uint64_t>());
        return *this;
    }
    CArchive& operator>>(unsigned long& v) {
        v = Get<uint64_t>();
        return *this;
    }
    CArchive& operator>>(long long& v) {
        v = static_cast<long long>(Get<uint64_t>());
        return *this;
    }
    CArchive& operator>>(unsigned long long& v) {
        v = Get<uint64_t>();
        return *this;
    }
    CArchive& operator>>(float& v) {
        v = std::bit_cast<float>(Get<uint32_t>());
        return *this;
    }
    CArchive& operator>>(double& v) {
        v = std::bit_cast<double>(Get<uint64_t>());
        return *this;
    }
    CArchive& operator>>(bool&) = delete;

    // Strings (also reachable as `ar << str` / `ar >> str`).
    void WriteCString(const CString& s);
    void ReadCString(CString& s);

    // Element counts of collections. ReadCount checks the count against the bytes left (every
    // element takes at least one byte); collections check their element size on top.
    void WriteCount(uint32_t dwCount);
    uint32_t ReadCount();

    // An object by reference: its class the first time, a back-reference afterwards, 0 for null.
    void WriteObject(const CObject* pOb);
    // Reads an object of `pClassRefRequested` or a class derived from it (null: any class).
    // A new object belongs to the caller once the outermost load is done (see above).
    // `pbCreated`, when given, tells whether this call made the object (false for null and for a
    // back-reference). Objects nested deeper than kMaxObjectDepth throw generic. After a failed
    // load, later object reads throw generic.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested, bool* pbCreated = nullptr);
    // Reads an object that the caller owns from now on: null, or an object this call created.
    // A back-reference is refused (badIndex, "<what> shared").
    CObject* ReadOwnedObject(const CRuntimeClass* pClassRefRequested, const char* what);
    // Reads an object that nobody wants: one this call created is deleted at once, with what its
    // load made and nobody took over (a later back-reference to it is refused); a back-reference
    // or null is left alone.
    void DiscardObject();

    // One load: objects ReadObject creates while the scope is open are deleted when it is left
    // by an exception, except those taken over. Scopes nest; the objects of a scope left
    // normally are the enclosing scope's, or the caller's at the outermost.
    class LoadScope {
    public:
        explicit LoadScope(CArchive& ar);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

        // Whether the object was created within this scope and nobody has taken it over.
        bool Holds(const CObject* pOb) const;
        // The object leaves the archive's care; its new owner deletes it. Throws badIndex
        // ("<what> shared") unless Holds(pOb).
        void TakeOver(const CObject* pOb, const char* what);

    private:
        CArchive& m_ar;
        size_t m_nStart;
        int m_nUncaught;
    };

    void WriteClass(const CRuntimeClass* pClassRef);
    // Reads a class tag. When the tag is an object reference (or null) instead, returns null and
    // gives the object index in *pObTag, or throws badIndex when pObTag is null.
    const CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr,
                                   unsigned* pSchema = nullptr, uint32_t* pObTag = nullptr);
    // WriteClass when storing, ReadClass (checked against `pClassRef`) when loading.
    void SerializeClass(const CRuntimeClass* pClassRef);

    static constexpr int kMaxObjectDepth = 512;

private:
    struct Loaded {
        const CRuntimeClass* pClass = nullptr; // a class entry
        CObject* pObject = nullptr;            // an object entry (null once deleted)
    };
    // An object ReadObject created, in creation order; `taken` once an owner took it over.
    struct Created {
        CObject* pObject;
        uint32_t index; // its entry in m_loadArray
        bool taken;
    };

    template <class T> CArchive& Put(T v) {
        if (m_bLoading || static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T)) {
            PrepareWrite(sizeof(T));
        }
        StoreLE(m_lpBufCur, v);
        m_lpBufCur += sizeof(T);
        return *this;
    }
    template <class T> T Get() {
        if (!m_bLoading || static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T)) {
            PrepareRead(sizeof(T));
        }
        T v = LoadLE<T>(m_lpBufCur);
        m_lpBufCur += sizeof(T);
        return v;
    }
    template <class T> static T ToLE(T v) {
        if constexpr (std::endian::native == std::endian::big && sizeof(T) == 2) {
            return __builtin_bswap16(v);
        } else if constexpr (std::endian::native == std::endian::big && sizeof(T) == 4) {
            return __builtin_bswap32(v);
        } else if constexpr (std::endian::native == std::endian::big && sizeof(T) == 8) {
            return __builtin_bswap64(v);
        } else {
            return v;
        }
    }
    template <class T> static void StoreLE(uint8_t* p, T v) {
        v = ToLE(v);
        std::memcpy(p, &v, sizeof v);
    }
    template <class T> static T LoadLE(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return ToLE(v);
    }

    // Make room for `n` bytes in the buffer, or fill at least `n` into it; throw when impossible.
    void PrepareWrite(size_t n);
    void PrepareRead(size_t n);
    void WriteBuffer();
    void FillBuffer(size_t n);
    void SyncFilePosition();
    void CheckOpen() const;
    [[noreturn]] void Throw(CArchiveException::Cause cause, const std::string& what) const;

    uint32_t ReadStringLength(bool* pbWide);
    void WriteTag(uint32_t index, bool isClass);
    uint32_t NextIndex();
    CObject* ReadObjectTag(const CRuntimeClass* pClassRefRequested, bool* pbCreated);
    CObject* LoadNewObject(const CRuntimeClass* pClass, bool* pbCreated);
    // Deletes the objects created from `start` on that nobody took over, the latest first.
    // `failed`: because a load failed (later object reads are refused).
    void DropCreated(size_t start, bool failed) noexcept;

    CFile* m_pFile;
    unsigned m_nMode;
    bool m_bLoading;
    std::vector<uint8_t> m_buf;
    // Storing: [begin, m_lpBufCur) waits to be written, m_lpBufMax is the buffer's end.
    // Loading: [m_lpBufCur, m_lpBufMax) is read from the file and not yet consumed.
    uint8_t* m_lpBufCur;
    uint8_t* m_lpBufMax;
    // Loading: the file's position after the buffered bytes, and its length.
    uint64_t m_filePos = 0;
    uint64_t m_fileLen = 0;
    bool m_bFilePosKnown = false;

    uint32_t m_nMapCount = 1; // the next index; 0 is null
    std::unordered_map<const void*, uint32_t> m_storeMap;
    std::vector<Loaded> m_loadArray;
    // Objects created by the loads under way; one scope's objects follow its start in order, so
    // a scope is only a position here. Those not taken over are in m_untaken (-> position).
    std::vector<Created> m_created;
    std::unordered_map<const CObject*, size_t> m_untaken;
    int m_nScopes = 0;
    int m_nDepth = 0;
    bool m_bBroken = false; // an object load failed: later object reads throw
    int m_nUncaught;
};

CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);

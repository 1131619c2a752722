#pragma once
// The framework's exceptions. Every damaged or crafted input ends in one of these, with a text that
// can be shown to the user, never in a crash.

#include <stdexcept>
#include <string>

class CException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An archive that cannot be read or written: its cause and a text for the user.
class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        generic,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };
    CArchiveException(Cause cause, const std::string& what) : CException(what), m_cause(cause) {}
    Cause m_cause;
};

// A file that cannot be opened, read, written or moved; `m_strFileName` is the path in UTF-8.
class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    CFileException(Cause cause, int osError, const std::string& fileName, const std::string& what)
        : CException(what), m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

// A request for memory that cannot or must not be met (a size read from a damaged file).
class CMemoryException : public CException {
public:
    explicit CMemoryException(const std::string& what = "Out of memory") : CException(what) {}
};

/*
 * Moves the CAN settings between the registry, the archive and other objects, and answers open and
 * request calls with success without any bus traffic. Port, baud rate, node and repeat count are
 * the state the settings methods share.
 */
#include "kernel/comm/HwCanInfo.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhProfile.h"

IMPLEMENT_SERIAL(CHwCanInfo, CHwRemoteInfo, 0)

void CHwCanInfo::InitFromRegs(const char* section) {
    m_nPort = static_cast<int>(PhGetProfileInt(section, "Port", 0));
    m_nBaudRate = static_cast<int>(PhGetProfileInt(section, "Baud rate", hw::kCanDefaultBaudRate));
    m_nNode = static_cast<int>(PhGetProfileInt(section, "Node number", 1));
    m_nRepeat =
        static_cast<int>(PhGetProfileInt(section, "Repeat count", hw::kCanDefaultRepeatCount));
}

void CHwCanInfo::SaveToRegs(const char* section) {
    PhWriteProfileInt(section, "Port", m_nPort);
    PhWriteProfileInt(section, "Baud rate", m_nBaudRate);
    PhWriteProfileInt(section, "Node number", m_nNode);
    PhWriteProfileInt(section, "Repeat count", m_nRepeat);
}

void CHwCanInfo::Create(const CHwInfo* pOther) {
    CHwRemoteInfo::Create(pOther);
    const auto* other = dynamic_cast<const CHwCanInfo*>(pOther);
    // A source of another kind gives just the base part; the CAN settings here then keep their
    // values.
    if (!other) return;
    m_nPort = other->m_nPort;
    m_nBaudRate = other->m_nBaudRate;
    m_nNode = other->m_nNode;
    m_nRepeat = other->m_nRepeat;
}

void CHwCanInfo::OpArchive(CArchive& ar) {
    if (ar.IsStoring()) {
        // The node goes out twice, and the order of the five values is the stored format, so both
        // branches must list them alike.
        m_nShared = m_nNode;
        ar << m_nPort << m_nBaudRate << m_nNode << m_nRepeat << m_nShared;
    } else {
        ar >> m_nPort >> m_nBaudRate >> m_nNode >> m_nRepeat >> m_nShared;
        // The later copy wins: a block with node 4 and shared word 7 gives node 7.
        m_nNode = m_nShared;
    }
}

void CHwCanInfo::OnUpgrade(const HWUPGINFO&) {}

int CHwCanInfo::Open() {
    Reset();
    m_bOpened = 1;
    return 1;
}

int CHwCanInfo::NakedRac(int, void*) {
    return 1;
}

void CHwCanInfo::Close() {
    CHwInfo::Close();
    CaptureDevice(0);
    m_bOpened = 0;
}

void CHwCanInfo::GetCommIdent(CString& text) {
    text = "CAN";
}

void CHwCanInfo::GetCommName(CString& text) {
    text.Format("CAN%d", m_nPort + 1);
}

/*
 * Builds the input the register tests run on, as encoded tables or as raw bytes. A Register starts
 * out with two stations and two networks; its Write encodes them, adds the villages and units, and
 * puts the four tables into one folder. The records refer to one another by byte offset, so the
 * order in which they are appended is part of the data. A test may change or swap entries and
 * write again: the station and network tables follow, while the village and unit records come out
 * as before.
 */
#pragma once
// A small network register for the tests of its tree: unit 12 with the village "Lhota" (two
// stations, 0815001 "U mlyna" and 0815002 "Na navsi", and the network 3 of 0815001) and unit 14
// with the village "Bor" (no station, one network 7 of 0816001), its four tables written from
// their record layouts into a folder.

#include "framework/core/File.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/NnPol.h"
#include "kernel/records/VillagePol.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace korvutest {

using Bytes = std::vector<uint8_t>;

// An existing file is emptied first, so a shorter replacement leaves no tail of the old content.
inline void WriteFile(const std::string& path, const Bytes& bytes) {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Close();
}

inline DTSPOL Station(const char* number, const char* name2, int trafos = 0) {
    DTSPOL s;
    s.wType = reg::kStationType;
    std::strcpy(s.szObjNumber, number);
    std::strcpy(s.szName1, "Lhota");
    std::strcpy(s.szName2, name2);
    s.nTrafos = trafos;
    return s;
}

inline NNPOL Network(const char* number, uint16_t net) {
    NNPOL n;
    n.wNumber = net;
    std::strcpy(n.szObjNumber, number);
    std::strcpy(n.szName, "Lhota");
    std::strcpy(n.szLabel, "Sit");
    return n;
}

struct Register {
    std::vector<DTSPOL> stations = {Station("0815001", "U mlyna", 2),
                                    Station("0815002", "Na navsi")};
    std::vector<NNPOL> networks = {Network("0815001", 3), Network("0816001", 7)};

    void Write(const std::string& folder) const {
        Bytes dts, nn, village, vux;
        for (const DTSPOL& s : stations) {
            std::array<uint8_t, reg::kDtsPolSize> b{};
            reg::EncodeDtsPol(s, b);
            dts.insert(dts.end(), b.begin(), b.end());
        }
        for (const NNPOL& n : networks) {
            std::array<uint8_t, reg::kNnPolSize> b{};
            reg::EncodeNnPol(n, b);
            nn.insert(nn.end(), b.begin(), b.end());
        }
        VILLAGEPOL lhota;
        lhota.wUnit = 12;
        std::strcpy(lhota.szName, "Lhota");
        // The counts and offsets are fixed here and do not follow the vectors; a test that adds or
        // drops a station or network has to bring them into line.
        lhota.nStations = 2;
        lhota.nNetworks = 1;
        VILLAGEPOL bor;
        bor.wUnit = 14;
        std::strcpy(bor.szName, "Bor");
        bor.nNetworks = 1;
        // Bor's network is the second record of the network table, so it starts one record length
        // in.
        bor.dwFirstNetwork = reg::kNnPolSize;
        for (const VILLAGEPOL& v : {lhota, bor}) {
            std::array<uint8_t, reg::kVillageSize> b{};
            reg::EncodeVillagePol(v, b);
            village.insert(village.end(), b.begin(), b.end());
        }
        VUXPOL u12, u14;
        u12.wUnit = 12;
        u12.nVillages = 1;
        u14.wUnit = 14;
        u14.nVillages = 1;
        // Bor is the second village appended below, hence the offset of one village record.
        u14.dwVillages[0] = reg::kVillageSize;
        for (const VUXPOL& u : {u12, u14}) {
            std::array<uint8_t, reg::kVuxSize> b{};
            reg::EncodeVuxPol(u, b);
            vux.insert(vux.end(), b.begin(), b.end());
        }
        WriteFile(folder + "/DTS.DAT", dts);
        WriteFile(folder + "/NN.DAT", nn);
        WriteFile(folder + "/VILLAGE.DAT", village);
        WriteFile(folder + "/VUX.DAT", vux);
    }
};

} // namespace korvutest

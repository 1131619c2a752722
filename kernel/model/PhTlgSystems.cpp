/*
 * Holds the signal names of the telegram systems in one flat array and finds a system by telegram
 * type. Each table entry refers to its stretch of that array by offset and length, so the array
 * and the offsets must change together. Lookup first folds an unknown type into entry 0, so
 * callers always get a valid entry.
 */
#include "kernel/model/PhTlgSystems.h"

#include <iterator>

namespace {

// The signal names of systems 1 to 5, one system after the other.
constexpr const char* kSigNames[] = {
    // 1 "I-M": groups 1..11 of four commands, A-D, E-H or J-M by the group number mod 3 (1, 2, 0)
    "A1", "B1", "C1", "D1", "E2", "F2", "G2", "H2", "J3", "K3", "L3", "M3", //
    "A4", "B4", "C4", "D4", "E5", "F5", "G5", "H5", "J6", "K6", "L6", "M6", //
    "A7", "B7", "C7", "D7", "E8", "F8", "G8", "H8", "J9", "K9", "L9", "M9", //
    "A10", "B10", "C10", "D10", "E11", "F11", "G11", "H11",                 //
    // 2 "I-I": commands A1-A4, B1-B8, then 16 pairs of switch-on (Z) and switch-off (V)
    "A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8",       //
    "1Z", "1V", "2Z", "2V", "3Z", "3V", "4Z", "4V", "5Z", "5V", "6Z", "6V",       //
    "7Z", "7V", "8Z", "8V", "9Z", "9V", "10Z", "10V", "11Z", "11V", "12Z", "12V", //
    "13Z", "13V", "14Z", "14V", "15Z", "15V", "16Z", "16V",                       //
    // 3 "I-Ik": as system 2
    "A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8",       //
    "1Z", "1V", "2Z", "2V", "3Z", "3V", "4Z", "4V", "5Z", "5V", "6Z", "6V",       //
    "7Z", "7V", "8Z", "8V", "9Z", "9V", "10Z", "10V", "11Z", "11V", "12Z", "12V", //
    "13Z", "13V", "14Z", "14V", "15Z", "15V", "16Z", "16V",                       //
    // 4 "Ric-b": signals 1..48
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", //
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30",    //
    "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44",    //
    "45", "46", "47", "48",                                                                //
    // 5 "Sem50": signals 1..48
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", //
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30",    //
    "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44",    //
    "45", "46", "47", "48",                                                                //
};
// Checks only the total, 132 + 96 = 228 names. A name moved from one system to its neighbour would
// still pass and shift the bits of both.
static_assert(std::size(kSigNames) == 44 * 3 + 48 * 2);

constexpr std::span<const char* const> Names(int first, int count) {
    return std::span<const char* const>(kSigNames).subspan(first, count);
}

// The row number is the telegram type, so the rows must stay in this order. The offsets are
// running sums of the counts: 0, 44, 88, 132, 180, ending at 228. A name's place within its span
// is its signal's bit number.
const PhTlgSystem kSystems[PH_TLG_SYSTEM_COUNT] = {
    {"?", Names(0, 44), PhTlgTextForm::Unknown}, // names as system 1
    {"I-M", Names(0, 44), PhTlgTextForm::Letters},
    {"I-I", Names(44, 44), PhTlgTextForm::Pairs},
    {"I-Ik", Names(88, 44), PhTlgTextForm::Pairs},
    {"Ric-b", Names(132, 48), PhTlgTextForm::Numbers},
    {"Sem50", Names(180, 48), PhTlgTextForm::Numbers},
};

} // namespace

// Types -1 and 6 both give 0, so the result can index kSystems directly.
int GetPhTlgSystemNo(int type) {
    return type >= 0 && type < PH_TLG_SYSTEM_COUNT ? type : 0;
}

const PhTlgSystem& GetPhTlgSystem(int type) {
    return kSystems[GetPhTlgSystemNo(type)];
}

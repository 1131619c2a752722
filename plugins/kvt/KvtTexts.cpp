/*
 * Holds the library's Czech strings in one constant table and hands it out as a span for
 * registration with a resource module.
 */
#include "plugins/kvt/KvtTexts.h"

namespace {

// Code that splits a label list goes by position, so the order of the parts within a string
// matters.
constexpr fw::StringResource kStrings[] = {
    {IDS_KVT_BAD_COEFFICIENT, "Přístroj|Chybně zadaný koeficient."},
    {IDS_KVT_BAD_POWER, "Přístroj|Chybně zadaný výkon trafa."},
    {IDS_KVT_SAMPLE_MODES, "Dle nastavení|Dle extrému U|Dle extrému I|Dle extrému cos|"
                           "Dle maxima čin.fáz.výkonů vývodu 1|Dle maxima čin. 3-f výkonu "
                           "vývodu 1"},
    {IDS_KVT_KIND_LABELS, "stř|min|max|(o)"},
    {IDS_KVT_KIND_LABELS_BRACKETED, "(stř)|(min)|(max)|(o)"},
    {IDS_KVT_NO_PROFILES, "Přístroj|Tento přístroj měření profilů nepodporuje"},
    {IDS_KVT_PROFILE_INCOMPLETE, "Přístroj|Měření požadovaného profilu ještě není dokončeno"},
    {IDS_KVT_NONSENSE_RECORD, "Přístroj|Záznam v přístroji má nesmyslné parametry."},
    {IDS_KVT_CONFIGURATION, "Konfigurace:@"},
    {IDS_KVT_CONTACTS, "Kontakty+"},
    {IDS_KVT_SAMPLING, "Vzorkování:@"},
};

} // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const fw::StringResource> KvtStrings() {
    return kStrings;
}

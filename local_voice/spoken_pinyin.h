// What the Mandarin voice is allowed to read: tone-numbered pinyin syllables and pauses.
// Whatever else a client sends (Han characters, Latin words, digits, markup) is left out,
// so that nothing is ever spelled with another language's rules.
#pragma once

#include <string>
#include <string_view>

namespace vellomira::local_voice {

// The speakable part of `text`: each Mandarin syllable with its tone digit ("xue2",
// "de5"; "ü" written "v"), lower-cased, one space apart; a comma-like mark becomes ",",
// a sentence end "."; no pause is doubled or leads. Empty when nothing is speakable.
std::string spoken_pinyin(std::string_view text);

// Whether `syllable` (toneless, lower case, "v" for "ü") is a syllable of Mandarin.
bool is_mandarin_syllable(std::string_view syllable);

}  // namespace vellomira::local_voice

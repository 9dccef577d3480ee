#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "dodivizod/storage/Hdf5/Checked/Library.h"

// Questions about stored datatypes. The library converts between almost any two: it clamps and truncates numbers and
// passes over the members that a record lacks, all without a word. So nothing is read before they have been asked.
namespace Vosk::Dodivizod::Storage::Hdf5 {

bool AreEqual(hid_t a, hid_t b);

/// Of a variable-length string; nothing for any other type.
std::optional<H5T_cset_t> CharacterSetOf(hid_t type);

/// The types of a record's members by their names, without any member that lies outside the record.
std::map<std::string, Handle> MembersOf(hid_t compound);

/// An integer of up to eight bytes, or an IEEE float or double, in either byte order.
bool IsNumberType(hid_t type);

/// Whether every value of the type `source` arrives unchanged, and complete, in the type `target`.
bool CanHold(hid_t target, hid_t source);

inline bool HoldSameValues(hid_t a, hid_t b) { return CanHold(a, b) && CanHold(b, a); }

/// Fails with `ReadFailed` unless `typeFits`.
void RequireExpectedType(bool typeFits);

/// Answers about pairs of a memory type and a stored type, kept for as long as one file is open. Working out an answer
/// takes some hundreds of calls into the library, and the items of a file store the same few types again and again.
///
/// A memory type is known by its identifier, so it must last as long as the memo: one of the library's predefined
/// types, or one of the file's `Hdf5DataTypes`. A stored type is found again by the library's equality of types,
/// which sees every member, offset, size, sign, precision and byte order. It takes the two character sets of
/// variable-length strings for one, so an answer must not depend on them.
template <class Answer>
class TypeMemo {
public:
    /// The answer that `work` gave for an equal pair, else the one that it gives now. It lasts until the next call.
    template <class Work>
    const Answer& Find(hid_t memoryType, hid_t storedType, Work&& work) {
        for (const Entry& entry : entries_) {
            if (entry.memoryType == memoryType && AreEqual(*entry.storedType, storedType)) return entry.answer;
        }
        Answer answer = std::forward<Work>(work)();
        // However many types a file holds, each answer costs at most this many comparisons more.
        constexpr std::size_t mostEntries = 16;
        if (entries_.size() == mostEntries) entries_.pop_front();
        // Nothing changes a stored type once it is open, so the memo shares it.
        Call(StatusCode::ReadFailed, H5Iinc_ref, storedType);
        Handle shared(storedType);
        return entries_.emplace_back(Entry{memoryType, std::move(shared), std::move(answer)}).answer;
    }

private:
    struct Entry {
        hid_t memoryType;
        Handle storedType;
        Answer answer;
    };

    std::deque<Entry> entries_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5

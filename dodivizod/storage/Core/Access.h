#pragma once

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {

/// What an open file allows. Neither, when no file is open.
struct Access {
    bool readable = false;
    bool writable = false;

    void RequireReadable() const {
        if (!readable) throw Failure(writable ? StatusCode::WriteOnly : StatusCode::NotOpen);
    }
    void RequireWritable() const {
        if (!writable) throw Failure(readable ? StatusCode::ReadOnly : StatusCode::NotOpen);
    }
};

}  // namespace Vosk::Dodivizod::Storage

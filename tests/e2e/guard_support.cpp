// The one way the VST3 guards turn what JUCE's code throws into an answer a host can take.
#include "GuardSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace
{
using namespace Steinberg;

TEST (GuardSupport, AnyExceptionBecomesTheAnswerGiven)
{
    const auto throwing = [] (int kind) -> tresult
    {
        switch (kind)
        {
            case 0: throw std::runtime_error ("failed");
            case 1: throw 7;
            case 2: throw std::bad_alloc();
            case 3: throw std::string ("not derived from std::exception");
            default: return kResultTrue;
        }
    };
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE (kind);
        EXPECT_EQ (GuardSupport::noExceptionOut ((tresult) kInternalError, [&] { return throwing (kind); }), kInternalError);
        EXPECT_EQ (GuardSupport::noExceptionOut ((int32) 0, [&]() -> int32 { return throwing (kind); }), 0);
        EXPECT_EQ (GuardSupport::noExceptionOut ((void*) nullptr, [&]() -> void* { throwing (kind); return &kind; }), nullptr);
    }

    // A call that returns answers its own value, whatever failure was given.
    int object = 0;
    EXPECT_EQ (GuardSupport::noExceptionOut ((tresult) kInternalError, [&] { return throwing (4); }), kResultTrue);
    EXPECT_EQ (GuardSupport::noExceptionOut ((void*) nullptr, [&]() -> void* { return &object; }), &object);
}
} // namespace

// Side-by-side cost against a yardstick: Debian's C* Plate (package caps), loaded as a black box
// through its LADSPA interface, and the Halvane2 processor, run alternately in one process on the
// same noise at 48 kHz in 512-sample blocks. Each pair is a fresh Halvane2 instance (A) then a
// fresh C* Plate instance (B); the ratio is A's thread CPU time over B's.
//
//   taskset -c 3 build/bench/plate_yardstick [--pairs 7] [--seconds 10]
//   build/bench/plate_yardstick --only halvane2|plate --seconds 2   (one engine; for callgrind,
//                                                                     see scripts/callgrind-cost.sh)
#include "Halvane2AudioProcessor.h"

#include <ladspa.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// Times the Halvane2AudioProcessor against a plate plugin loaded through its LADSPA interface with
// dlopen, both fed the same mono noise in 512-sample blocks at 48 kHz. main parses the flags,
// loads the plugin library, builds noise of whole blocks, then either times one engine once
// (--only) or runs pairs, each a fresh processor then a fresh plugin instance, and prints each
// pair's CPU seconds and A/B ratio, then the ratios' median and range. Only the block loops are
// timed, in thread CPU time, so setup, teardown and time given to other processes are not counted.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
const char* const kPlateLibrary = "/usr/lib/ladspa/caps.so";

// CPU time of the calling thread alone, in seconds, read from CLOCK_THREAD_CPUTIME_ID.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// The one noise both engines hear, in [-0.5, 0.5).
std::vector<float> makeNoise (int frames)
{
    // Fixed seed: every run, and both engines, get identical samples.
    juce::Random random (12345);
    std::vector<float> n ((size_t) frames);
    for (auto& v : n)
        v = random.nextFloat() - 0.5f;
    return n;
}

// C* Plate through LADSPA: 1 audio in, 2 audio out, control ports at their declared defaults.
class LadspaPlate
{
public:
    LadspaPlate()
    {
        // RTLD_NOW resolves every symbol at load and RTLD_LOCAL keeps them out of the global
        // namespace; on failure descriptor stays null, so ok() is false.
        library = dlopen (kPlateLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto entry = (LADSPA_Descriptor_Function) dlsym (library, "ladspa_descriptor");
        // Descriptors are walked by index until the entry function returns null; if several carry
        // the label, the last one wins.
        for (unsigned long i = 0; entry != nullptr && entry (i) != nullptr; ++i)
            if (std::strcmp (entry (i)->Label, "Plate") == 0)
                descriptor = entry (i);
    }
    ~LadspaPlate()
    {
        if (library != nullptr)
            dlclose (library);
    }
    // True only when the library loaded and a descriptor with the label was found.
    bool ok() const { return descriptor != nullptr; }

    // Owns one plugin handle; the destructor deactivates (when the plugin offers it) and then
    // cleans up, in the order LADSPA requires.
    struct Instance
    {
        const LADSPA_Descriptor* d;
        LADSPA_Handle handle;
        std::vector<LADSPA_Data> controls;
        // Ports are connected to these vectors' data, so they must keep their size, kBlock samples
        // each, for the life of the handle.
        std::vector<float> out[2];
        const float* in = nullptr;
        ~Instance()
        {
            if (d->deactivate != nullptr)
                d->deactivate (handle);
            d->cleanup (handle);
        }
    };

    std::unique_ptr<Instance> instantiate() const
    {
        auto in = std::make_unique<Instance>();
        in->d = descriptor;
        // The plugin is instantiated at kRate, 48000 Hz.
        in->handle = descriptor->instantiate (descriptor, (unsigned long) kRate);
        in->controls.resize (descriptor->PortCount);
        in->out[0].resize (kBlock);
        in->out[1].resize (kBlock);
        // Control ports are handled first, so this counts audio outputs; only the first two are
        // connected and any later ones stay unconnected.
        int outputs = 0;
        for (unsigned long p = 0; p < descriptor->PortCount; ++p)
        {
            const auto kind = descriptor->PortDescriptors[p];
            if (LADSPA_IS_PORT_CONTROL (kind))
            {
                // controls is indexed by port number, so entries of non-control ports are unused;
                // control output ports also get a default and a slot to write to.
                in->controls[p] = defaultValue (descriptor->PortRangeHints[p]);
                descriptor->connect_port (in->handle, p, &in->controls[p]);
            }
            else if (LADSPA_IS_PORT_OUTPUT (kind) && outputs < 2)
            {
                descriptor->connect_port (in->handle, p, in->out[outputs++].data());
            }
        }
        // Activation comes after every control and output port is connected; the audio input is
        // connected per block by connectInput.
        if (descriptor->activate != nullptr)
            descriptor->activate (in->handle);
        return in;
    }

    // Every audio input port gets the same pointer, so a stereo-input plugin would hear the mono
    // noise on both; it is called before each run because it points at that block's start. LADSPA
    // takes a non-const pointer, hence the const_cast.
    void connectInput (Instance& in, const float* samples) const
    {
        for (unsigned long p = 0; p < descriptor->PortCount; ++p)
            if (LADSPA_IS_PORT_AUDIO (descriptor->PortDescriptors[p]) && LADSPA_IS_PORT_INPUT (descriptor->PortDescriptors[p]))
                descriptor->connect_port (in.handle, p, const_cast<float*> (samples));
    }

private:
    // Turns the port's default hint into a value, mixing the bounds linearly; for example lo 0 and
    // hi 1 give 0.25 for LOW and 0.75 for HIGH. A port with no default hint gets its lower bound.
    static LADSPA_Data defaultValue (const LADSPA_PortRangeHint& h)
    {
        const auto hints = h.HintDescriptor;
        const float lo = h.LowerBound, hi = h.UpperBound;
        switch (hints & LADSPA_HINT_DEFAULT_MASK)
        {
            case LADSPA_HINT_DEFAULT_MINIMUM: return lo;
            case LADSPA_HINT_DEFAULT_LOW: return lo * 0.75f + hi * 0.25f;
            case LADSPA_HINT_DEFAULT_MIDDLE: return lo * 0.5f + hi * 0.5f;
            case LADSPA_HINT_DEFAULT_HIGH: return lo * 0.25f + hi * 0.75f;
            case LADSPA_HINT_DEFAULT_MAXIMUM: return hi;
            case LADSPA_HINT_DEFAULT_0: return 0.0f;
            case LADSPA_HINT_DEFAULT_1: return 1.0f;
            case LADSPA_HINT_DEFAULT_100: return 100.0f;
            case LADSPA_HINT_DEFAULT_440: return 440.0f;
            default: return lo;
        }
    }

    void* library = nullptr;
    const LADSPA_Descriptor* descriptor = nullptr;
};

// The measured loops; not inlined, so that callgrind can collect exactly these.
__attribute__ ((noinline)) void runHalvane2Blocks (Halvane2AudioProcessor& p, const std::vector<float>& noise, juce::AudioBuffer<float>& work)
{
    juce::MidiBuffer midi;
    // Only whole blocks are run; main makes the noise a whole number of blocks, so none is
    // dropped. The same mono block goes to both channels.
    for (size_t start = 0; start + kBlock <= noise.size(); start += kBlock)
    {
        work.copyFrom (0, 0, noise.data() + start, kBlock);
        work.copyFrom (1, 0, noise.data() + start, kBlock);
        p.processBlock (work, midi);
    }
}

__attribute__ ((noinline)) void runPlateBlocks (const LadspaPlate& plate, LadspaPlate::Instance& in, const std::vector<float>& noise)
{
    for (size_t start = 0; start + kBlock <= noise.size(); start += kBlock)
    {
        plate.connectInput (in, noise.data() + start);
        in.d->run (in.handle, kBlock);
    }
}

// Construction and prepareToPlay happen before the clock starts, so only the block loop is timed.
double timeHalvane2 (const std::vector<float>& noise)
{
    auto p = std::make_unique<Halvane2AudioProcessor>();
    p->setPlayConfigDetails (2, 2, kRate, kBlock);
    p->prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> work (2, kBlock);
    const double start = threadSeconds();
    runHalvane2Blocks (*p, noise, work);
    return threadSeconds() - start;
}

double timePlate (const LadspaPlate& plate, const std::vector<float>& noise)
{
    // Instantiation and activation are outside the timed span, and the instance is destroyed only
    // after the second clock read.
    auto in = plate.instantiate();
    const double start = threadSeconds();
    runPlateBlocks (plate, *in, noise);
    return threadSeconds() - start;
}

// Takes a copy so the caller's order is kept; an even count averages the two middle values. It
// needs a non-empty vector, which the pairs clamp to 1 or more guarantees.
double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
} // namespace

int main (int argc, char** argv)
{
    int pairs = 7;
    double seconds = 10.0;
    std::string only;
    // Flags are read as key-value pairs: an unknown key is skipped with its value, and a last key
    // with no value is ignored. Pairs are clamped to at least 1 and seconds to at least 0.1.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        if (key == "--pairs")
            pairs = std::max (1, std::atoi (argv[i + 1]));
        else if (key == "--seconds")
            seconds = std::max (0.1, std::atof (argv[i + 1]));
        else if (key == "--only")
            only = argv[i + 1];
    }

    // Keeps JUCE initialised for the whole of main, around every processor instance.
    juce::ScopedJuceInitialiser_GUI juce;
    LadspaPlate plate;
    if (! plate.ok())
    {
        std::fprintf (stderr, "C* Plate not found in %s (Debian package caps)\n", kPlateLibrary);
        return 1;
    }

    // Rounded down to whole blocks: 10 s is 480000 frames, 937 blocks, so 479744 frames; the 0.1 s
    // minimum gives 9 blocks, 4608 frames.
    const int frames = (int) (seconds * kRate) / kBlock * kBlock;
    const auto noise = makeNoise (frames);

    if (! only.empty())
    {
        // Any --only value other than "plate" times the processor.
        const double t = only == "plate" ? timePlate (plate, noise) : timeHalvane2 (noise);
        std::printf ("%s frames %d cpu_s %.4f\n", only.c_str(), frames, t);
        return 0;
    }

    std::printf ("%d pairs of %.1f s of noise at 48 kHz, 512-sample blocks (A Halvane2, B C* Plate)\n", pairs, seconds);
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i)
    {
        // Within each pair A always runs before B, each on a fresh instance, so state left by an
        // earlier pair does not carry over.
        const double a = timeHalvane2 (noise);
        const double b = timePlate (plate, noise);
        // A ratio above 1 means the processor used more CPU time than the plugin on the same
        // noise.
        ratios.push_back (a / b);
        std::printf ("pair %d: A %.4f s  B %.4f s  ratio %.3f\n", i + 1, a, b, a / b);
    }
    std::printf ("ratio median %.3f, range %.3f to %.3f\n", median (ratios), *std::min_element (ratios.begin(), ratios.end()),
                 *std::max_element (ratios.begin(), ratios.end()));
    return 0;
}

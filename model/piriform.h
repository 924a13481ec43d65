// The piriform network model.
//
// What it is
//   A spiking network of the olfactory (piriform) cortex driven by mitral cells:
//     - 10000 pyramidal cells on a 100 x 100 sheet (spacing 35 units), cells 0 to 9999;
//     - 1225 feedback interneurons (FBINs) on a 35 x 35 sheet (spacing 100), 10000 to 11224;
//     - 1225 feed-forward interneurons (FFINs), no position, 11225 to 12449;
//     - 22500 mitral cells in 900 glomeruli of 25 (mitral m is in glomerulus m / 25);
//     - 100 odors, each a table of per-glomerulus activation latencies (tLOT).
//   Wiring (fixed at start-up, SetGlobals):
//     pyramidal -> pyramidal and FBIN   every target gets exactly 1000 distinct pyramidal sources
//     FFIN      -> pyramidal and FFIN   every target gets exactly 50 distinct FFIN sources
//     FBIN      -> pyramidal and FBIN   every cell closer than 200 units (squared distance < 40000)
//     mitral    -> pyramidal and FFIN   25 targets per mitral cell, uniform, repeats allowed
//
// The cell model (all cells alike): a leaky integrator relaxing toward a target potential
//     E = gMit + (-65) + gEx - gInFF - gInFB + iBias          (mV, summed left to right)
//     V <- (V - E) * expV + E,  V >= -75;  spike when V > -50: V = -65, held for 1 ms.
//   Every input is a potential that decays exponentially (not at or below 1e-10) and is
//   stepped up by a fixed amount per presynaptic spike. No reversal potentials.
//
// A trial (0.3 s by default): the odor is applied at 0.1 s; glomerulus g of the odor
// activates at 0.1 + tLOT[odor][g] / c and its mitral cells fire at 100 Hz decaying with
// 50 ms; every mitral cell also fires in the background at "MBackground" Hz. The trial's
// mitral spikes are drawn before the trial into a schedule (mList / nS) of tSn slots that
// the step consumes backwards, slot tSn - 1 first. tIn and tSn follow the dt of the run:
// with sizes kept from another dt the odor spikes would fall in slots the trial never
// reaches.
//
// Hooks, by moment (the shell calls them; RegisterPiriformModel installs them):
//   start-up      SetUpButtons, SetUpParameters, SetUpSlideLimits, SetRunTiming,
//                 SetPlotData(p), ArrangeWindows, then SetGlobals (builds the network)
//   user          ButtonAction (a button was toggled)
//   run start     BeforeRun: schedule sizes from the run's dt, parameters into the model's
//                 variables, decay factors
//   trial start   BeforePlot: spike counts cleared, odor chosen, schedule drawn (NewOdorVexp)
//   each step     RunOneStep: mitral input, integration, spikes (DoPlotNow per spike)
//   plot interval OnPlotInterval: traces and rates, live drawing
//   controls      OnStop (ends the trial), OnControl (parameters again)
//   trial end     AfterPlot: histogram, colour maps (MakeColorPlot), console report
//   run end       AfterRun: the team's last step settles (SettleStep)
//
// Exactness: every sum and product is evaluated in the order written here and in the
// .cpp files; the build forbids contraction into fused multiply-adds. Two builds on the
// same machine give bit-identical results for the same seed and settings, on any number
// of threads (step.cpp says why). Drawing never draws a random number: shown and hidden
// plots give the same network activity.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/team.h"
#include "numerics/random.h"
#include "shell/run/hooks.h"
#include "shell/run/session.h"

namespace model {

// ---------------------------------------------------------------------------------------
// [SECTION] Sizes (fixed: the wiring and the plots are laid out for them)
// ---------------------------------------------------------------------------------------
inline constexpr int kPyramidal = 10000;                // cells 0 to 9999
inline constexpr int kFbins = 1225;                     // cells 10000 to 11224
inline constexpr int kFfins = 1225;                     // cells 11225 to 12449
inline constexpr int kFirstFbin = kPyramidal;           // 10000
inline constexpr int kFirstFfin = kPyramidal + kFbins;  // 11225
inline constexpr int kCells = kFirstFfin + kFfins;      // 12450
// The per-cell arrays hold this many entries: the step integrates whole blocks of 64,
// and the 30 cells past kCells stay inert (at rest, no input, no bias, never firing).
inline constexpr int kPaddedCells = (kCells + 63) / 64 * 64;  // 12480
inline constexpr int kMitral = 22500;
inline constexpr int kGlomeruli = 900;
inline constexpr int kCellsPerGlomerulus = 25;
inline constexpr int kOdors = 100;
inline constexpr int kRecurrentSources =
    1000;                                // pyramidal sources of every pyramidal cell and FBIN
inline constexpr int kFfinSources = 50;  // FFIN sources of every pyramidal cell and FFIN
inline constexpr int kRowSlots = 2000;   // room of a wiring row
inline constexpr int kRowLimit = kRowSlots - 1;  // targets a row may count (1999); more are dropped
inline constexpr int kSlotRoom = 1000;           // mitral spikes one schedule slot holds
inline constexpr int kHistBins = 21;             // spike counts 0 to 19, and 20 or more

// The sheets: pyramidal cells on a 100 x 100 grid 35 units apart, FBINs on a 35 x 35 grid
// 100 units apart (both span 3500 units), glomeruli shown on a 30 x 30 grid. Cells within
// kReach of each other (and not farther) are wired by distance.
inline constexpr int kPyramidalSide = 100;
inline constexpr int kFbinSide = 35;
inline constexpr int kGlomerulusSide = 30;
inline constexpr double kPyramidalSpacing = 35.0;
inline constexpr double kFbinSpacing = 100.0;
inline constexpr double kReach = 200.0;
inline constexpr double kReachSquared = kReach * kReach;  // 40000, exact

// ---------------------------------------------------------------------------------------
// [SECTION] Physiology and stimulus constants (fixed; units given)
// ---------------------------------------------------------------------------------------
inline constexpr double kVRest = -65.0;       // mV: reset and resting potential
inline constexpr double kVFloor = -75.0;      // mV: the membrane never falls below this
inline constexpr double kVThreshold = -50.0;  // mV: a cell fires above this
inline constexpr double kRefractory = 0.001;  // s: held at kVRest this long after a spike
inline constexpr double kInputFloor = 1e-10;  // inputs at or below this no longer decay
inline constexpr double kTauV = 0.015;        // s: membrane time constant
inline constexpr double kTauEx = 0.02;        // s: pyramidal excitation
inline constexpr double kTauIn = 0.01;        // s: both inhibitions
inline constexpr double kTauMit = 0.005;      // s: mitral input
// The trial and its odor: the mitral schedule spans the default trial; the odor comes on
// kOdorOnset into it and its response is scheduled over the kOdorWindow that follows
// (written apart: 0.3 - 0.1 is not 0.2 in doubles).
inline constexpr double kTrialDuration = 0.3;    // s: default trial and schedule span
inline constexpr double kTimeStep = 0.0001;      // s: default time step
inline constexpr double kPlotInterval = 0.0003;  // s: default plot interval
inline constexpr double kOdorOnset = 0.1;        // s into the trial
inline constexpr double kOdorWindow = 0.2;       // s from the onset to the trial's end
inline constexpr double kOdorPeakRate = 100.0;   // Hz of a mitral cell as its glomerulus activates
inline constexpr double kOdorDecay = 0.05;       // s: decay time of that rate

// What the plots keep: the traces plot stacks the first kStackedTraces cells kTraceOffset
// mV apart in tables 0, 6, 12, 18 and the traced cell iPlot in table kTracedCellTable; the
// live plots are drawn at most kLiveDrawRate times a second.
inline constexpr int kStackedTraces = 4;
inline constexpr int kTraceOffset = 80;
inline constexpr int kTraceTableStride = 6;
inline constexpr int kTracedCellTable = 24;
inline constexpr int kLiveDrawRate = 30;
inline constexpr int kTraceTableSize = 40000;
inline constexpr int kRasterTableSize = 200000;
inline constexpr int kMapTableSize = 100000;  // the pyramidal map and the mitral raster

// The nine plots, by plot number (the shell's pData index; titles in plots.cpp).
enum Plot : int {
    kRaster = 0,         // "Piriform Raster": a dot per spike, cells up the y axis
    kTraces = 1,         // "Membrane Potentials": four cells and the traced cell iPlot
    kPyramidalMap = 2,   // "Pyramidal Cells": the sheet coloured by spike count
    kFbinMap = 3,        // "FBINs": the same for the FBIN sheet
    kGlomerulusMap = 4,  // "Glomeruli": coloured by latency
    kMitralRaster = 5,   // "Mitral Cell Raster": the trial's mitral schedule
    kBias = 6,           // "I bias": bias input of the pyramidal cells that fired
    kSpikeCounts = 7,    // "Pyramidal Cell Spike Counts": the histogram
    kRates = 8,          // "Total Rate and Input": population rates over time
};

// ---------------------------------------------------------------------------------------
// [SECTION] Parameters: their registry slots (the table kParameters, below the network,
// declares each one: name, default, slider range, unit, the field it sets, what it is)
// ---------------------------------------------------------------------------------------
enum ParameterSlot {
    kC = 0,
    kGP2FB,
    kGP2P,
    kGM2P,
    kGM2FF,
    kGFFI,
    kGFBI,
    kIbias,
    kIbiasVar,
    kThreshold,
    kMBackground,
    kOdor,
    kPyrPlot,
    kParameterSlots
};

// Counters of the current trial (cleared by BeforePlot), for scripts and benchmarks.
struct TrialCounts {
    int64_t pyramidalSpikes = 0;
    int64_t fbinSpikes = 0;
    int64_t ffinSpikes = 0;
    int64_t mitralDelivered = 0;  // mitral spikes taken from the schedule
    int64_t mitralDropped = 0;    // scheduled spikes that found their slot full
    int64_t synapticEvents = 0;   // input increments made by spikes (mitral ones included)
    int64_t steps = 0;
};

// Where SetGlobals spent its time, in seconds (for the benchmarks). The random chain runs
// on the calling thread; the rows are filled and packed by a helper thread meanwhile.
struct StartUpTimes {
    double pyramidalSampling = 0;  // step 3 on the calling thread
    double ffinSampling = 0;       // step 4
    double otherDraws = 0;         // steps 7, 9, 10 and 11
    double rowsHelper = 0;         // the helper's work: FBIN rows, filling and packing rows
    double waitForRows = 0;        // the calling thread waiting for the helper at the end
    double total = 0;
};

// Where the step spends its time (Network::ProfileSteps), in nanoseconds summed over the
// profiled steps; thread 0 is the main thread.
struct StepProfile {
    static constexpr int kThreads = 32;
    int64_t steps = 0;
    int threads = 0;      // the team at the last step
    int64_t between = 0;  // main thread, outside the step: the driver, plot intervals, trials
    int64_t go = 0;       // main thread: handing the step to the team
    int64_t record = 0;   // main thread: DoPlotNow, the counts and the recorder's taps
    int64_t deliver[kThreads] = {};    // the mitral spikes of the slot
    int64_t integrate[kThreads] = {};  // the cells, and publishing the spikes
    int64_t wait[kThreads] = {};       // waiting for the other threads' spikes
    int64_t spread[kThreads] = {};     // the spikes onto the thread's cells
};

// ---------------------------------------------------------------------------------------
// [SECTION] Recording tap (trial records of the batch runner)
// ---------------------------------------------------------------------------------------
// A recorder sees each step's events where they are known, at the trial time plotTime of
// the step: the mitral spikes delivered (DeliverMitralInput, the slot's list in schedule
// order), the cells that fired in increasing order (SpreadSpikes, on the main thread),
// and the membrane potentials V after the step (RunOneStep). Null, the default, records
// nothing; the step tests the pointer once per event kind. Each call gets the recorder's
// context, so that networks running at once record into records of their own.
struct StepRecorder {
    void (*mitralDelivered)(void* context, const int* mitralCells, int n, double t);
    void (*fired)(void* context, const int* cells, int n, double t);
    void (*afterStep)(void* context, const double* v);
    void* context = nullptr;
};

// ---------------------------------------------------------------------------------------
// [SECTION] The network
// ---------------------------------------------------------------------------------------
// One network: its parameters, state, derived values, wiring, mitral schedule, thread
// team and random generator, each in one place. Networks share nothing, so several can be
// built and run in one process (on several threads at once) and give the bits that
// separate processes give. Not copyable; the hooks below are its whole life:
//   Network net(seed);  net.SetGlobals(session);  then per run BeforeRun, per trial
//   BeforePlot, RunOneStep per step (OnPlotInterval when due), AfterPlot; AfterRun, each
//   called with the session (shell::ModelHooks; the shell's run loop calls them).
class Network : public shell::ModelHooks {
  public:
    explicit Network(long seed = 0);  // seed 0: the clock, at the first draw
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // ---- parameters (from the registry, SetParameterValues) ----
    double c = 0;            // odor concentration (dimensionless)
    double dGExIn = 0;       // mV per pyramidal spike, onto FBINs
    double dGExEx = 0;       // mV per pyramidal spike, onto pyramidal cells
    double dGLEx = 0;        // mV per mitral spike, onto pyramidal cells
    double dGLIn = 0;        // mV per mitral spike, onto FFINs
    double dGInFF = 0;       // mV per FFIN spike
    double dGInFB = 0;       // mV per FBIN spike
    double iMag = 0;         // mV
    double iSig = 0;         // mV per unit of randSig
    double thresh = 0;       // spikes
    double LotBackRate = 0;  // spikes per second per mitral cell

    // ---- per-cell state (kCells entries, padded to kPaddedCells, unless stated) ----
    double* V = nullptr;        // membrane potential, mV (-65 at start-up)
    double* tSLS = nullptr;     // remaining refractory time, s
    double* iBias = nullptr;    // constant bias input, mV (interneurons 0)
    double* gEx = nullptr;      // excitatory input from pyramidal cells, mV
    double* gMit = nullptr;     // input from mitral cells, mV
    double* gInFF = nullptr;    // feed-forward inhibition, mV
    double* gInFB = nullptr;    // feedback inhibition, mV
    double* r = nullptr;        // spikes in the current trial after the odor onset
    double* randSig = nullptr;  // kPyramidal standard normal deviates, fixed at start-up

    // ---- wiring: row s lists the targets of cell s in the order they were added (which
    // is increasing cell number). Rows are contiguous in one block, each sized to its
    // count; cell numbers fit in 16 bits.
    int16_t** goesTo = nullptr;         // kCells row pointers
    int32_t* nConnect = nullptr;        // kCells: targets in each row
    int32_t* nPyrTargets = nullptr;     // kPyramidal: leading pyramidal entries of each row
    unsigned char* infected = nullptr;  // kPyramidal: silenced by "No Recurrent" (every cell)
    bool wiringOverflow = false;        // a row was asked to hold more than kRowLimit targets

    // ---- mitral input ----
    double** tLOT = nullptr;  // kOdors x kGlomeruli latency parameters, [0, 2)
    int** mTo = nullptr;      // kMitral x nM2P targets
    int32_t nM2P = 0;         // 25
    int32_t tIn = 0;  // steps of the odor-response window: floor(0.2 / dt) + 1 (dt of the run)
    int32_t tSn = 0;  // slots of the schedule: floor(0.3 / dt) + 1 (dt of the run)
    // The trial's schedule, compact: slot s lists the mitral cells mList[slotStart[s]] to
    // mList[slotStart[s] + nS[s] - 1], in the order they were drawn; slot 0 starts at 0.
    // BeforeRun makes the slot arrays again when the run's dt changes tSn.
    int* mList = nullptr;      // the entries of every slot, slot 0 first
    int* slotStart = nullptr;  // tSn + 1 offsets into mList
    int* nS = nullptr;         // tSn: entries of each slot, at most kSlotRoom

    // ---- derived per-run variables ("calibrate": BeforeRun and SetParameterValues) ----
    int32_t nLotBackSpikes = 0;  // background spikes per trial, 0 to MaxBackSpikes()
    // The odor the next trial starts from, 0 to 99: set from "Odor" at run start and by a
    // control change (SetParameterValues), stepped or set at each trial start.
    int32_t iOdor = 0;
    // The odor the current (or last) trial presents, 0 to 99, as BeforePlot drew it; what
    // the trial's analysis, report, row and record name, whatever iOdor became meanwhile.
    int32_t trialOdor = 0;
    int32_t iPlot = 0;                                           // traced cell, 0 to 12449
    double expV = 0, expFacEx = 0, expFacIn = 0, expFacMit = 0;  // exp(-dt/tau) per step
    int32_t iT = -1;  // schedule slot the next step consumes; -1 when used up

    // ---- per-trial analysis ----
    double rTot = 0;         // pyramidal spikes since the last plot interval
    double rTotGlm = 0;      // mitral spikes delivered since the last plot interval
    double pGlom = 0;        // fraction of the odor's glomeruli active at the last plot interval
    double* hist = nullptr;  // kHistBins: percent of pyramidal cells by spike count
    double respondingFraction = 0;           // last trial's fraction of responding pyramidal cells
    TrialCounts trialCounts;                 // of the current trial
    StartUpTimes startUpTimes;               // of SetGlobals
    const StepRecorder* recorder = nullptr;  // the recording tap; null records nothing

    // The network's own generator: every draw of the wiring and of the schedules.
    numerics::Generator rng;
    // The session that drives the network: its run timing, clocks, registries, console and
    // plot sink (RegisterPiriformModel and RunTrials set it; it outlives the calls).
    shell::Session* session = nullptr;

    // A "MBackground" large enough to overfill the schedule would spend the trial drawing
    // spikes that cannot be stored: the background is capped at what the schedule holds.
    int32_t MaxBackSpikes() const;  // tSn * kSlotRoom, at most INT32_MAX

    // Threads of the step: n >= 1 asks for n, 0 for the automatic count. Results are the
    // same bits for every count. Takes effect at the next run.
    void SetThreadCount(int n);
    // The count last asked for with SetThreadCount (0: automatic, the default).
    int RequestedThreadCount() const;
    // The threads the step uses now (set up at each run start; the automatic count's guard
    // may lower it during a run); before the first run, the count asked for or the
    // automatic one.
    int ThreadCount();
    team::Team& Team() { return *team_; }

    // ---- the hooks (shell::ModelHooks): each attaches the network to the session it is
    // called with (session, below), which the step and the plots then use ----
    void SetGlobals(shell::Session& s) override;
    void SetRunTiming(shell::Session& s) override;
    void SetUpButtons(shell::Session& s) override;
    void SetUpSlideLimits(shell::Session& s) override;
    void SetUpParameters(shell::Session& s) override;
    void ButtonAction(shell::Session& s) override;
    void SetParameterValues();
    void BeforeRun(shell::Session& s) override;
    void BeforePlot(shell::Session& s) override;
    void NewOdorVexp();
    void RunOneStep(shell::Session& s) override;
    // The three parts of RunOneStep, in its order (separate for the benchmarks).
    void DeliverMitralInput();  // the current schedule slot's spikes onto gMit; iT -= 1
    int IntegrateCells();       // decay, relaxation, reset; returns the number that fired
    const int* FiredCells() const { return spikes_; }  // ... and these are they, in
    int FiredCount() const { return spikeCount_; }     // increasing order, on any team
    void SpreadSpikes(const int* cells, int n);  // DoPlotNow, counts and propagation of spikes
    void DoPlotNow(int cell);
    void OnPlotInterval(shell::Session& s) override;
    void OnStop(shell::Session& s) override;
    void OnControl(shell::Session& s) override;
    void AfterPlot(shell::Session& s) override;
    void MakeColorPlot();  // the three maps, into the session's plot sink
    void AfterRun(shell::Session& s) override;
    void SetPlotData(shell::Session& s, int plot) override;
    long SeedUsed() const override { return rng.SeedUsed(); }
    void ArrangeWindows(shell::Session& s) override;

    // tIn and tSn for the time step dt (floor(0.2 / dt) + 1 and floor(0.3 / dt) + 1, in
    // double, then truncated); the slot arrays are made again when tSn changes. Draws no
    // random number.
    void SizeSchedule(double dt);

    // On a team, RunOneStep may return while other threads still spread its spikes onto
    // gEx, gInFF and gInFB (V, tSLS and gMit are complete): SettleStep waits for them.
    // Every run ends with it (AfterRun), and so does every change of team.
    void SettleStep();
    // Where the step's time goes, for the benchmarks: ProfileSteps(true) clears the sums
    // and times every step from then on (a few clock readings per thread and step).
    void ProfileSteps(bool on);
    StepProfile TakeStepProfile();

  private:
    // The six arrays the step writes, as one thread of a team sees them: V + i is cell i
    // of the network's V for the cells of the range (the same memory), with no other cell
    // of the arrays mapped near them; or the arrays themselves (mapping null).
    struct CellViews {
        double *V, *tSLS, *gEx, *gMit, *gInFF, *gInFB;
        void* mapping;
        std::size_t mappingBytes;
    };
    void MakeStepArrays();
    CellViews MapCellRange(int lo, int hi);  // whole pages; hi may be kPaddedCells
    void UnmapCellRange(CellViews& views);
    struct Step;   // the step's team, split rows and copies (step.cpp)
    struct Sched;  // the schedules and the draw ahead (stimulus.cpp)
    static Step* MakeStep();
    static void FreeStep(Step* step);
    static Sched* MakeSched();
    static void FreeSched(Sched* sched);
    void MakeMitralRows();
    void SetUpTeam();
    int UseTeam(int n);  // returns the team it could have
    void Partition(int team);
    void ThreadedStep();
    void Integrate(int t, uint32_t step);
    void SpreadAll(int t, uint32_t step);
    static void WorkerStep(void* self, int w, uint32_t step);
    void RecordSpike(int i, bool afterOnset, bool noRecurrent, bool noFFI);
    const double* ActivationTimes();
    void PlotInterval(shell::PlotSink& plots, double t);
    void SelectSources(int n, int N, int first, int skip, int16_t* taken);

    int spikes_[kCells];  // cells that fired in the last step, in increasing order
    int spikeCount_ = 0;
    Step* step_;
    Sched* sched_;
    team::Team* team_;
    // Activation time tLOT[iOdor][g] / c + 0.1 of every glomerulus, kept for the odor and
    // concentration it was computed for.
    double activation_[kGlomeruli];
    int32_t activationOdor_ = -1;
    uint64_t activationC_ = 0;
    bool activationValid_ = false;
    int32_t chosen_[kRecurrentSources];  // SelectSources' scratch
    void* packedRows_ = nullptr;         // the wiring's block (mapped), freed with the network
    std::size_t packedBytes_ = 0;
    int cellFile_ = -1;          // the memory file of the step's arrays, or -1
    void* cellBlock_ = nullptr;  // ... mapped whole
};

// The colour of a map value v (0 and up): (clamp(v-2), clamp(v-1), clamp(v), 1); a value
// that is not a number is black.
struct MapColour {
    double red, green, blue, alpha;
};
MapColour MapColourOf(double v);
// The quantities at map value v (0 to 3), the inverses of the maps' expressions, for the
// colour scales: a cell's spike count in the trial (4.2 and more are white), and a
// glomerulus's activation time in s into the trial (0.12 s and earlier are white).
double CountAtMapValue(double v);
double ActivationAtMapValue(double v);

// ---------------------------------------------------------------------------------------
// [SECTION] The parameter table
// ---------------------------------------------------------------------------------------
// Every parameter, declared once, in registry slot order. SetUpParameters and
// SetUpSlideLimits declare it to the session (so the dialog, the sliders, --param, the TSV
// columns, the records and sessions read it by its name); SetParameterValues copies it
// into its field; --list-params lists the table. Slider i steers slot i (slots 0 to 3).
struct ParameterInfo {
    const char* name;           // the registry's name, what the user sees and types
    double value;               // default
    bool slider;                // steered by a slider (its slot is the slider's number)
    double slideMin, slideMax;  // the slider's range
    const char* unit;           // "" for a dimensionless number
    const char* field;          // the network's variable it sets
    double Network::*sets;      // ... that variable, when it is the value itself (else null)
    const char* description;
};
inline constexpr ParameterInfo kParameters[kParameterSlots] = {
    {"c", 1.5, true, 0, 4, "", "c", &Network::c,
     "odor concentration: glomerulus g activates tLOT / c s after the onset"},
    {"gP2FB", 1.0, true, 0, 10, "mV", "dGExIn", &Network::dGExIn,
     "FBIN excitation step per pyramidal spike"},
    {"gP2P", 0.25, true, 0, 10, "mV", "dGExEx", &Network::dGExEx,
     "pyramidal excitation step per pyramidal spike"},
    {"gM2P", 10.0, true, 0, 50, "mV", "dGLEx", &Network::dGLEx,
     "pyramidal mitral-input step per mitral spike"},
    {"gM2FF", 10.0, false, 0, 0, "mV", "dGLIn", &Network::dGLIn,
     "FFIN mitral-input step per mitral spike"},
    {"gFFI", 10.0, false, 0, 0, "mV", "dGInFF", &Network::dGInFF,
     "feed-forward inhibition step per FFIN spike"},
    {"gFBI", 10.0, false, 0, 0, "mV", "dGInFB", &Network::dGInFB,
     "feedback inhibition step per FBIN spike"},
    {"Ibias", -0.5, false, 0, 0, "mV", "iMag", &Network::iMag, "mean pyramidal bias input"},
    {"IbiasVar", 2.0, false, 0, 0, "mV", "iSig", &Network::iSig,
     "spread of the pyramidal bias (times a fixed normal deviate per cell)"},
    {"threshold", 0.0, false, 0, 0, "spikes", "thresh", &Network::thresh,
     "a pyramidal cell responds with more spikes than this"},
    {"MBackground", 1.5, false, 0, 0, "spikes/s", "LotBackRate", &Network::LotBackRate,
     "background rate of every mitral cell"},
    {"Odor", 0.0, false, 0, 0, "odor", "iOdor", nullptr,
     "the odor in fixed mode (0 to 99); in step mode the one before the first trial"},
    {"PyrPlot", 256.0, false, 0, 0, "cell", "iPlot", nullptr,
     "the cell whose membrane potential is traced (0 to 12449)"},
};

// The unit of a parameter slot for listings; "" for a dimensionless number or an
// undeclared slot.
const char* ParameterUnit(int slot);

// ---------------------------------------------------------------------------------------
// [SECTION] Headless runs (tests, the Python module, in-process sweeps): no Qt, no window
// ---------------------------------------------------------------------------------------
// Each network on a session of its own, for example:
//     model::Network net(seed);            shell::Session s;      // s.plots null: no pictures
//     model::DeclareSettings(net, s);      // registries and run timing, as start-up makes them
//     net.SetGlobals(s);                   // builds the network ("numExFbcon" on s's console)
//     s.parameter[model::kGM2P] = 12;      // the user's settings, as the dialogs would
//     model::TrialRun run;  run.trials = 3;  model::RunTrials(net, s, run);
// The console lines are in s.consoleLog (or s.console); the trial's results in the
// network (iOdor, pGlom, respondingFraction, trialCounts, r, V). Networks and sessions
// share nothing: several can run at once on different threads.
struct TrialRun {
    long trials = 1;                           // trials in the run (button 1 "Once" ends it early)
    const std::atomic<bool>* stop = nullptr;   // polled at every step: true ends the trial there
    std::function<void(Network&)> afterTrial;  // called after each trial's AfterPlot
};
// Attaches the network to session and declares its buttons, parameters, slider limits
// and run timing there (the registries are cleared first).
void DeclareSettings(Network& network, shell::Session& session);
// One run of run.trials trials on session (BeforeRun ... AfterRun through the shell's
// run loop); session's plots may be null. The network must have been built.
void RunTrials(Network& network, shell::Session& session, const TrialRun& run);
// The batch runner's stop rule: true at the last step of trial `trials`, so that every
// trial runs in full.
bool StopAfterTrials(const shell::Session& session, long trials);

// Makes network the application session's model (shell::RegisterModel); the shell calls
// its hooks with that session until another model is registered. Both applications call
// it first.
void RegisterPiriformModel(Network& network);

// Parameter to index: truncated toward zero, then limited to lo..hi; not a number gives lo.
int32_t ClampIndex(double value, int32_t lo, int32_t hi);

}  // namespace model

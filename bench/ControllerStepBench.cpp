// One controller step (stop rules, advancing, automatic coupling) with 10, 100, 1 000 and
// 4 000 vehicles running as trains of a locomotive and four cars, all at full speed and all
// the same way round. Every size
// runs on the same board, five closed rings round the middle of a 999 × 999 board (19 800
// tiles), with the trains 20 tiles apart along the rings, so that each train has the same clear
// track ahead of it at every size and no stop rule ever holds one. Time is driven by hand,
// 3 ms per step. After the timed steps the benchmark steps on and checks that every vehicle
// moved in every step: a step in which one stood is reported as an error, not as a figure.
// The simulated step runs the same trains through the command-line tool's driven run, which
// also notes every vehicle's state and events in each step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "model/CTrackItem.h"
#include "model/TrackHeights.h"
#include "model/TrackTiles.h"
#include "trains/CTrackControlItemManager.h"
#include "trains/CTrainControler.h"
#include "trains/CTrainItem.h"
#include "trains/ControllerClock.h"
#include "trains/TrainSimulation.h"
#include "trains/VehicleRegistry.h"

namespace {

using model::Pt;

constexpr int kBoard = 999;
constexpr int kRings = 5;
constexpr int kRingGap = 2;          // rings on every second row and column, never touching
constexpr std::size_t kSpacing = 20; // tiles of ring per train, at every size
constexpr double kStep = 0.003;
constexpr int kCheckSteps = 100;

void addLine(int column, int row, int shape, Pt (*map)(const Pt&)) {
    std::vector<Pt> points = model::standardShapePoints(shape);
    for (Pt& p : points) {
        p = map(p);
    }
    model::createTile({static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)}, 0)
        ->getTrack()
        .addLine(std::move(points), 1);
}

model::CTrackItem* at(int column, int row) {
    return model::tileAt(0, {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)});
}

// The ring `inset` tiles in from the board's edge.
void addRing(int inset) {
    const int lo = inset;
    const int hi = kBoard - 1 - inset;
    auto same = [](const Pt& p) { return p; };
    auto vertical = [](const Pt& p) { return Pt(p.z, 40 - p.x); };
    addLine(lo, lo, 2, [](const Pt& p) { return Pt(40 - p.z, 40 - p.x); });
    addLine(hi, lo, 2, [](const Pt& p) { return Pt(p.x, 40 - p.z); });
    addLine(hi, hi, 2, same);
    addLine(lo, hi, 2, [](const Pt& p) { return Pt(40 - p.x, p.z); });
    for (int i = lo + 1; i < hi; ++i) {
        addLine(i, lo, 1, same);
        addLine(i, hi, 1, same);
        addLine(lo, i, 1, vertical);
        addLine(hi, i, 1, vertical);
    }
}

// That ring's tiles in travel order.
std::vector<model::CTrackItem*> ringTiles(int inset) {
    const int lo = inset;
    const int hi = kBoard - 1 - inset;
    std::vector<model::CTrackItem*> ring;
    for (int i = lo; i < hi; ++i) {
        ring.push_back(at(i, lo));
    }
    for (int i = lo; i < hi; ++i) {
        ring.push_back(at(hi, i));
    }
    for (int i = hi; i > lo; --i) {
        ring.push_back(at(i, hi));
    }
    for (int i = hi; i > lo; --i) {
        ring.push_back(at(lo, i));
    }
    return ring;
}

// Where a train starts: its tile and the next tile of its ring in travel order.
struct Start {
    model::CTrackItem* tile;
    model::CTrackItem* next;
};

// The starts, kSpacing tiles apart along the rings, the outer ring first.
std::vector<Start> buildRings() {
    for (int r = 0; r < kRings; ++r) {
        addRing(r * kRingGap);
    }
    model::afterEdit();
    std::vector<Start> starts;
    for (int r = 0; r < kRings; ++r) {
        const auto ring = ringTiles(r * kRingGap);
        for (std::size_t i = 0; i + kSpacing <= ring.size(); i += kSpacing) {
            starts.push_back({ring[i], ring[i + 1]});
        }
    }
    return starts;
}

// A locomotive on the start's tile facing along the ring, so that every train runs the same
// way round and none meets another head on.
trains::CTrainItem* placeLocomotive(const Start& start) {
    trains::CTrainItem* loco = trains::createVehicle(start.tile, trains::TypeElectric, {});
    model::CTrackItem* ahead = nullptr;
    if (!loco->tileAhead(ahead, 1) || ahead != start.next) {
        loco->placeOnTile(start.tile, true);
    }
    return loco;
}

// The processor time of the calling thread, in seconds.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sets "per_vehicle_vs_<base>": the processor time per vehicle and step over that of the last
// run with `base` vehicles, which a run with `base` vehicles records in `atBase`.
void reportGrowth(benchmark::State& state, int vehicles, double seconds, int base, double& atBase) {
    const double perVehicle = seconds * 1e9 / (static_cast<double>(state.iterations()) * vehicles);
    if (vehicles == base) {
        atBase = perVehicle;
    }
    if (atBase > 0) {
        state.counters["per_vehicle_vs_" + std::to_string(base)] = perVehicle / atBase;
    }
}

// Steps on untimed and checks that every vehicle moves in every step; sets the counters of
// distance moved per vehicle and step (the mean and the least) and of trains at full speed.
void checkMoving(benchmark::State& state, trains::CTrainControler& controller,
                 trains::ControllerClock& clock, double& now) {
    const auto& vehicles = controller.vehicles();
    std::vector<model::Vec3d> before(vehicles.size());
    double total = 0;
    double least = std::numeric_limits<double>::infinity();
    std::size_t standing = 0;
    for (int s = 0; s < kCheckSteps; ++s) {
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            vehicles[i]->layoutPoint1(before[i]);
        }
        now += kStep;
        clock.setManual(now);
        controller.stepByHand();
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            model::Vec3d after;
            vehicles[i]->layoutPoint1(after);
            const double d = std::hypot(after.x - before[i].x, after.z - before[i].z);
            total += d;
            least = std::min(least, d);
            standing += d == 0 ? 1 : 0;
        }
    }
    std::size_t fullSpeed = 0;
    std::size_t motive = 0;
    for (const trains::CTrainItem* v : vehicles) {
        if (v->isLocomotive()) {
            ++motive;
            fullSpeed += v->speed() == controller.speed() ? 1 : 0;
        }
    }
    const double vehicleSteps = static_cast<double>(vehicles.size()) * kCheckSteps;
    state.counters["moved_per_vehicle_step"] = total / vehicleSteps;
    state.counters["least_moved"] = least;
    state.counters["trains_at_full_speed"] =
        motive == 0 ? 0 : static_cast<double>(fullSpeed) / static_cast<double>(motive);
    if (standing != 0 || fullSpeed != motive) {
        state.SkipWithError("a vehicle stood still or ran below full speed: not a fair step");
    }
}

// Builds the rings and places `vehicles` / 5 trains on them; false (the benchmark skipped)
// when the rings do not hold that many.
bool placeTrains(benchmark::State& state, int vehicles) {
    const auto starts = buildRings();
    const auto trainCount = static_cast<std::size_t>(vehicles / 5);
    if (trainCount > starts.size()) {
        state.SkipWithError("more trains than the rings hold at their spacing");
        return false;
    }
    for (std::size_t t = 0; t < trainCount; ++t) {
        trains::CTrainItem* tail = placeLocomotive(starts[t]);
        for (int c = 0; c < 4; ++c) {
            trains::CTrainItem* car = trains::createVehicle(starts[t].tile, 0, {});
            tail->couple(car, true);
            tail = car;
        }
    }
    trains::installControlItemSeams();
    return true;
}

void BM_ControllerStep(benchmark::State& state) {
    const auto vehicles = static_cast<int>(state.range(0));
    if (!placeTrains(state, vehicles)) {
        return;
    }
    trains::ControllerClock& clock = trains::controllerClock();
    clock.setManual(0);
    trains::CTrainControler& controller = trains::getOrCreateTrainController();
    controller.setSpeedSetting(10, 10);
    controller.start(false);
    // Bring every train up to the full running speed (28 increases, one every 0.2 s) first,
    // so that each measured step moves the trains as far as a running layout does.
    double now = 0;
    for (int i = 0; i < 2200; ++i) {
        now += kStep;
        clock.setManual(now);
        controller.stepByHand();
    }
    const double cpuBefore = threadSeconds();
    for (auto _ : state) {
        now += kStep;
        clock.setManual(now);
        controller.stepByHand();
    }
    // The goal is at most 1.3 at every size.
    static double perVehicleAtTen = 0;
    reportGrowth(state, vehicles, threadSeconds() - cpuBefore, 10, perVehicleAtTen);
    checkMoving(state, controller, clock, now);
    controller.stop(true);
    clock.useMonotonic();
    state.SetItemsProcessed(state.iterations() * vehicles);
    state.counters["ns_per_vehicle_step"] =
        benchmark::Counter(static_cast<double>(state.iterations() * vehicles),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    trains::deleteAllVehicles();
    model::deleteAllTiles();
}
BENCHMARK(BM_ControllerStep)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);

// The same trains run by the command-line tool's simulation: each step also notes the
// vehicles' state and what happened to them, which must stay linear in the vehicles too.
void BM_SimulatedStep(benchmark::State& state) {
    const auto vehicles = static_cast<int>(state.range(0));
    if (!placeTrains(state, vehicles)) {
        return;
    }
    trains::CTrainControler& controller = trains::getOrCreateTrainController();
    controller.setSpeedSetting(10, 10);
    trains::DrivenRun run(1);
    controller.start(false);
    double now = 2200 * kStep;
    run.runUntil(now);
    const std::int64_t stepsBefore = run.steps();
    const double cpuBefore = threadSeconds();
    for (auto _ : state) {
        now += kStep;
        run.runUntil(now);
    }
    static double perVehicleAtHundred = 0;
    reportGrowth(state, vehicles, threadSeconds() - cpuBefore, 100, perVehicleAtHundred);
    if (run.steps() - stepsBefore != static_cast<std::int64_t>(state.iterations())) {
        state.SkipWithError("the run did not make one step per iteration");
    }
    controller.stop(true);
    trains::controllerClock().useMonotonic();
    state.counters["ns_per_vehicle_step"] =
        benchmark::Counter(static_cast<double>(state.iterations() * vehicles),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    trains::deleteAllVehicles();
    model::deleteAllTiles();
}
BENCHMARK(BM_SimulatedStep)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace

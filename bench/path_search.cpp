// The path search on the generated 256 x 256 map, next to Boost.Graph's A*
// on an implicit eight-neighbour graph of the same tiles, costs (1 straight,
// 1.4 diagonal, no corner cutting) and estimate: short, long and unreachable
// ways, and many units to one goal or to goals of their own. Each row gives
// the time per query and the nodes expanded per query.
#include "engine/Logger.h"
#include "world/RTSGameLevel.h"
#include "world/pathfinding/PathFinder.h"

#include <benchmark/benchmark.h>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/graph_traits.hpp>
#include <boost/iterator/counting_iterator.hpp>
#include <boost/property_map/function_property_map.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

// ----- The tiles as a graph for Boost ----------------------------------------------

namespace tiles {

// Walkable tiles of an n x n map; a vertex is y * n + x.
struct Graph {
    // Row-major, with the tile (x, y) at y * n + x; any nonzero entry counts as walkable.
    std::vector<uint8_t> open;
    int n = 0;
    // The bounds tests come before the lookup, so callers may pass neighbours of border tiles,
    // such as x = -1 or y = n, and get false instead of reading past the vector.
    bool Open(int x, int y) const { return x >= 0 && y >= 0 && x < n && y < n && open[y * n + x]; }
};

// Carries both ends, because the edge weight is worked out from the two vertex numbers alone and
// no edge is stored anywhere.
struct Edge {
    std::size_t source = 0, target = 0;
    bool operator==(const Edge& o) const { return source == o.source && target == o.target; }
};

// The eight neighbours in the game's order; a diagonal only with both
// orthogonals beside it open.
constexpr int kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Tells whether direction k may be taken from v. With n = 256, v = 513 is the tile (1, 2); the
// diagonal (1, 1) leads to (2, 3) and also needs (2, 2) and (1, 3) open. Whether v itself is open
// is not tested.
inline bool Step(const Graph& g, std::size_t v, int k) {
    const int x = static_cast<int>(v % g.n), y = static_cast<int>(v / g.n);
    const int dx = kDirections[k][0], dy = kDirections[k][1];
    if (!g.Open(x + dx, y + dy)) return false;
    return dx == 0 || dy == 0 || (g.Open(x + dx, y) && g.Open(x, y + dy));
}

// Makes the edges of one vertex on the fly. Between calls k rests either on a direction that Step
// allows or on 8, the end. Dereferencing returns an Edge by value, since there is no stored edge
// to refer to.
class OutEdgeIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Edge;
    using difference_type = std::ptrdiff_t;
    using pointer = const Edge*;
    using reference = Edge;

    OutEdgeIterator() = default;
    // Skipping here puts a begin iterator on the first allowed direction; for a tile with no way
    // out it runs straight to 8 and so equals the end.
    OutEdgeIterator(const Graph* g, std::size_t v, int k) : g(g), v(v), k(k) { Skip(); }
    Edge operator*() const {
        // The sum is done signed because the offsets can be negative. From v = 513 with n = 256,
        // direction 0 gives 513 - 256 - 1 = 256, the tile (0, 1).
        const auto n = static_cast<std::ptrdiff_t>(g->n);
        return Edge{v, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(v) + kDirections[k][1] * n +
                                                kDirections[k][0])};
    }
    OutEdgeIterator& operator++() {
        // Leaves the current direction first; Skip alone would stay where it is, as that direction
        // is allowed.
        ++k;
        Skip();
        return *this;
    }
    OutEdgeIterator operator++(int) {
        OutEdgeIterator old = *this;
        ++*this;
        return old;
    }
    // The graph pointer is not compared, so only iterators over the same graph may be compared
    // with each other.
    bool operator==(const OutEdgeIterator& o) const { return k == o.k && v == o.v; }
    bool operator!=(const OutEdgeIterator& o) const { return !(*this == o); }

private:
    // The test k < 8 comes first, which keeps an end iterator from indexing past kDirections or
    // following a null graph pointer.
    void Skip() {
        while (k < 8 && !Step(*g, v, k)) ++k;
    }
    const Graph* g = nullptr;
    std::size_t v = 0;
    int k = 8;
};

}  // namespace tiles

namespace boost {
template <>
struct graph_traits<tiles::Graph> {
    using vertex_descriptor = std::size_t;
    using edge_descriptor = tiles::Edge;
    using directed_category = directed_tag;
    using edge_parallel_category = disallow_parallel_edge_tag;
    // A* needs both parts: the out-edges to expand a vertex, and the list of all vertices to reset
    // its per-vertex arrays before a search.
    struct traversal_category : incidence_graph_tag, vertex_list_graph_tag {};
    using out_edge_iterator = tiles::OutEdgeIterator;
    using vertex_iterator = counting_iterator<std::size_t>;
    using degree_size_type = std::size_t;
    using vertices_size_type = std::size_t;
    using edges_size_type = std::size_t;
    // The largest size_t, which no y * n + x of a real map reaches.
    static vertex_descriptor null_vertex() { return static_cast<std::size_t>(-1); }
};
}  // namespace boost

namespace tiles {

// These functions live beside Graph so that Boost's templates find them by argument-dependent
// lookup; moved to another namespace they would no longer be found.
inline std::pair<OutEdgeIterator, OutEdgeIterator> out_edges(std::size_t v, const Graph& g) {
    return {OutEdgeIterator(&g, v, 0), OutEdgeIterator(&g, v, 8)};
}
// Uses the same Step test as the iterator, so the count agrees with the length of the out_edges
// range.
inline std::size_t out_degree(std::size_t v, const Graph& g) {
    std::size_t d = 0;
    for (int k = 0; k < 8; ++k) d += Step(g, v, k) ? 1 : 0;
    return d;
}
inline std::size_t source(const Edge& e, const Graph&) { return e.source; }
inline std::size_t target(const Edge& e, const Graph&) { return e.target; }
// Blocked tiles are listed too, which keeps vertex numbers equal to array indices; no edge leads
// to them, so a search never enters one.
inline std::pair<boost::counting_iterator<std::size_t>, boost::counting_iterator<std::size_t>> vertices(
    const Graph& g) {
    return {boost::counting_iterator<std::size_t>(0),
            boost::counting_iterator<std::size_t>(static_cast<std::size_t>(g.n) * g.n)};
}
inline std::size_t num_vertices(const Graph& g) { return static_cast<std::size_t>(g.n) * g.n; }

}  // namespace tiles

namespace {

// The game's estimate: straight steps plus the diagonal run weighed 1.42.
float Estimate(int x, int y, int gx, int gy) {
    // Only the position is set before asking the game's own node for the estimate, so Boost's
    // search is guided by the game's function and not by a copy of the formula.
    PathSearchNode node;
    node.x = static_cast<unsigned short>(x);
    node.y = static_cast<unsigned short>(y);
    return static_cast<float>(node.EstimateGoalDistance(static_cast<unsigned short>(gx), static_cast<unsigned short>(gy)));
}

// Thrown to leave astar_search early, which otherwise goes on until its queue is empty.
struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
public:
    // Boost passes visitors by value, so the count is kept behind a pointer; a plain member would
    // be lost with the copy.
    GoalVisitor(std::size_t goal, long* expanded) : goal(goal), expanded(expanded) {}
    // Called when a vertex is taken off the queue, not when it is first seen. The goal is counted
    // before the throw, so a query whose start is its goal still adds 1.
    void examine_vertex(std::size_t u, const tiles::Graph&) {
        ++*expanded;
        if (u == goal) throw FoundGoal{};
    }

private:
    std::size_t goal;
    long* expanded;
};

// Holds the per-vertex arrays so that repeated queries allocate them once. astar_search still
// resets every vertex on each run, 65536 of them on a 256 x 256 map, and that is part of the time
// measured. The graph is held by reference: it must have its final size before construction and
// outlive this object.
class BoostSearch {
public:
    explicit BoostSearch(const tiles::Graph& g)
        : g(g), predecessor(num_vertices(g)), cost(num_vertices(g)), distance(num_vertices(g)),
          color(num_vertices(g)) {}

    // True when the goal was reached; adds the vertices examined.
    bool Run(int sx, int sy, int gx, int gy, long* expanded) {
        const std::size_t n = static_cast<std::size_t>(g.n);
        const std::size_t start = sy * n + sx, goal = gy * n + gx;
        const int size = g.n;
        auto h = [gx, gy, size](std::size_t v) {
            return Estimate(static_cast<int>(v % size), static_cast<int>(v / size), gx, gy);
        };
        // A step that keeps its column or its row is straight. With size 256, 513 to 514 stays in
        // row 2 and costs 1; 513 to 770 goes from (1, 2) to (2, 3) and costs 1.4.
        auto weight = boost::make_function_property_map<tiles::Edge, float>([size](const tiles::Edge& e) {
            const bool straight = e.source % size == e.target % size || e.source / size == e.target / size;
            return straight ? 1.0f : 1.4f;
        });
        try {
            // The raw arrays serve as property maps because vertex numbers are already the indices
            // 0 to n * n - 1, which is also why the index map is the identity. cost receives
            // distance plus estimate, distance the length of the way so far.
            boost::astar_search(g, start, h, GoalVisitor(goal, expanded), predecessor.data(), cost.data(),
                                distance.data(), weight, boost::typed_identity_property_map<std::size_t>(),
                                color.data(), std::less<float>(), std::plus<float>(),
                                std::numeric_limits<float>::infinity(), 0.0f);
        } catch (const FoundGoal&) {
            return true;
        }
        // The queue ran empty without the goal being examined, so the goal cannot be reached from
        // the start.
        return false;
    }

private:
    const tiles::Graph& g;
    std::vector<std::size_t> predecessor;
    std::vector<float> cost, distance;
    std::vector<boost::default_color_type> color;
};

struct Query {
    int sx, sy, gx, gy;
};

// The generated large map with a few hundred buildings' worth of taken
// rectangles, the queries of each kind, and both searches.
class World {
public:
    // Built on the first call and shared by all the benchmarks, so both searches get the same map
    // and queries. A failed build is kept as null too and is not tried again.
    static World* Get() {
        static std::unique_ptr<World> world = Make();
        return world.get();
    }

    // Indexed by the kind of query, in the order of kKinds: short, long, unreachable, many to one,
    // many to many.
    std::vector<Query> queries[5];
    std::unique_ptr<RTSGameLevel> level;
    tiles::Graph graph;
    // Declared after graph, to which it holds a reference, so that it is destroyed first.
    std::unique_ptr<BoostSearch> boostSearch;

private:
    static std::unique_ptr<World> Make() {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path dataset = exe.parent_path().parent_path() / "dataset";
        if (!std::filesystem::exists(dataset / "data" / "maps" / "large.lev")) return nullptr;
        // The level's data paths are relative, so the working directory has to be the data set
        // before anything is loaded.
        std::filesystem::current_path(dataset, ec);
        // Searches of a millisecond or more write a line each.
        Logger::Initialise((std::filesystem::temp_directory_path() / "path-search-bench.log").c_str(), Logger::PLAIN);

        auto world = std::make_unique<World>();
        world->level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
        RTSGameLevel& level = *world->level;
        if (!level.D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr) || !level.LoadFromFile("large"))
            return nullptr;
        const int n = level.mapSize;
        // The fixed seed gives the same rectangles and queries on every run. Draws share one
        // generator, so adding or removing one changes all that follow.
        std::mt19937 random(2024);
        // Gives 0 to k - 1; k must be positive, as 0 would divide by zero.
        const auto below = [&random](int k) { return static_cast<int>(random() % static_cast<unsigned int>(k)); };
        for (int b = 0; b < 400; ++b) {
            // x is at most n - 5 and w at most 3, so the last column is n - 3 and the rectangle
            // stays on the map; the same holds for y and h. Overlapping rectangles add up in the
            // occupancy count.
            const int x = below(n - 4), y = below(n - 4), w = 1 + below(3), h = 1 + below(3);
            for (int j = y; j < y + h; ++j)
                for (int i = x; i < x + w; ++i) level.occupancy[static_cast<size_t>(j) * n + i] += 1;
        }

        tiles::Graph& g = world->graph;
        g.n = n;
        g.open.resize(static_cast<size_t>(n) * n);
        // Runs after the rectangles are placed, so Boost's graph has the same taken tiles as the
        // game's level.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                g.open[y * n + x] = level.pathFinder.IsValidPathTile(static_cast<unsigned short>(x),
                                                                     static_cast<unsigned short>(y), nullptr);
        world->boostSearch = std::make_unique<BoostSearch>(g);

        // The largest region one can walk in (diagonals need their
        // orthogonals, so the four-neighbour regions are the regions).
        std::vector<int> region(g.open.size(), -1), sizes;
        for (size_t v = 0; v < g.open.size(); ++v) {
            if (!g.open[v] || region[v] >= 0) continue;
            const int id = static_cast<int>(sizes.size());
            sizes.push_back(0);
            std::queue<size_t> todo;
            todo.push(v);
            // Marked when queued, not when taken out, so that no tile enters the queue twice and
            // sizes counts each once.
            region[v] = id;
            while (!todo.empty()) {
                const size_t u = todo.front();
                todo.pop();
                ++sizes[id];
                const int x = static_cast<int>(u % n), y = static_cast<int>(u / n);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    if (!g.Open(x + dx, y + dy)) continue;
                    const size_t w = static_cast<size_t>((y + dy) * n + x + dx);
                    if (region[w] < 0) {
                        region[w] = id;
                        todo.push(w);
                    }
                }
            }
        }
        // With no open tile sizes is empty and this gives 0, which matches no region; land then
        // stays empty and the check below returns null.
        const int main = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        std::vector<std::pair<int, int>> land, water;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                if (region[y * n + x] == main) land.emplace_back(x, y);
                if (level.IsWaterTile(static_cast<unsigned short>(x), static_cast<unsigned short>(y)))
                    water.emplace_back(x, y);
            }
        // Also guards the draws below, which would otherwise call below(0).
        if (land.empty() || water.empty()) return nullptr;
        const auto anyLand = [&] { return land[static_cast<size_t>(below(static_cast<int>(land.size())))]; };
        const auto query = [](std::pair<int, int> s, std::pair<int, int> g) {
            return Query{s.first, s.second, g.first, g.second};
        };

        // Short: a goal within 12 tiles on the same land.
        while (world->queries[0].size() < 50) {
            const auto s = anyLand();
            // The offset is -12 to 12 on each axis, and clamping moves goals beyond the border
            // onto it. Goals that are blocked or in another region are drawn again.
            const int gx = std::clamp(s.first + below(25) - 12, 0, n - 1);
            const int gy = std::clamp(s.second + below(25) - 12, 0, n - 1);
            if (region[gy * n + gx] == main) world->queries[0].push_back(Query{s.first, s.second, gx, gy});
        }
        // Long: ends at least 180 tiles apart.
        while (world->queries[1].size() < 10) {
            const auto s = anyLand(), g = anyLand();
            // The distance is the sum of both axes: 100 columns and 80 rows apart is just enough.
            if (std::abs(s.first - g.first) + std::abs(s.second - g.second) >= 180)
                world->queries[1].push_back(query(s, g));
        }
        // Unreachable: a goal on water, so the whole land is searched.
        for (int k = 0; k < 3; ++k)
            world->queries[2].push_back(
                query(anyLand(), water[static_cast<size_t>(below(static_cast<int>(water.size())))]));
        // Many units to one goal, and to goals of their own.
        const auto rally = anyLand();
        for (int k = 0; k < 50; ++k) {
            world->queries[3].push_back(query(anyLand(), rally));
            world->queries[4].push_back(query(anyLand(), anyLand()));
        }
        return world;
    }
};

// range(0): the kind of query; range(1): 0 the game's search, 1 Boost's.
void PathSearch(benchmark::State& state) {
    World* world = World::Get();
    if (!world) {
        state.SkipWithError("no data set or map; build the dataset target first");
        return;
    }
    const std::vector<Query>& queries = world->queries[state.range(0)];
    const bool useBoost = state.range(1) == 1;
    PathFinder& finder = world->level->pathFinder;

    // Expansions and results, counted once outside the timing.
    long expanded = 0, found = 0;
    // One pass over the queries, so the counts do not depend on how many iterations the library
    // chooses to run.
    for (const Query& q : queries) {
        if (useBoost) {
            found += world->boostSearch->Run(q.sx, q.sy, q.gx, q.gy, &expanded);
        } else {
            found += finder.CalculatePath(static_cast<unsigned short>(q.sx), static_cast<unsigned short>(q.sy),
                                          static_cast<unsigned short>(q.gx), static_cast<unsigned short>(q.gy),
                                          nullptr, true);
            // Read straight after each call, before the next query uses the same finder.
            for (const PathSearchNode* node : finder.involved) expanded += node->closed ? 1 : 0;
        }
    }

    // Run needs somewhere to count; a separate variable keeps the timed passes out of expanded.
    long ignored = 0;
    for (auto _ : state) {
        for (const Query& q : queries) {
            bool ok = useBoost ? world->boostSearch->Run(q.sx, q.sy, q.gx, q.gy, &ignored)
                               : finder.CalculatePath(static_cast<unsigned short>(q.sx),
                                                      static_cast<unsigned short>(q.sy),
                                                      static_cast<unsigned short>(q.gx),
                                                      static_cast<unsigned short>(q.gy), nullptr, true);
            // Keeps the compiler from dropping a search whose result is not used.
            benchmark::DoNotOptimize(ok);
        }
    }
    const double count = static_cast<double>(queries.size());
    state.counters["queries"] = count;
    state.counters["found"] = static_cast<double>(found);
    state.counters["expanded/query"] = static_cast<double>(expanded) / count;
    // The rate is queries per second over all iterations, and inverting it gives the time per
    // query: 50 queries in a 10 ms iteration are 5000 per second, shown as 0.2 ms.
    state.counters["time/query"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const char* const kKinds[] = {"short", "long", "unreachable", "many_to_one", "many_to_many"};

void Register() {
    // Args hands kind and impl to PathSearch as range(0) and range(1), so the name and the search
    // that runs come from the same pair.
    for (int kind = 0; kind < 5; ++kind)
        for (int impl = 0; impl < 2; ++impl)
            benchmark::RegisterBenchmark((std::string("PathSearch/") + kKinds[kind] + (impl ? "/boost" : "/game")).c_str(),
                                         PathSearch)
                ->Args({kind, impl})
                ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the run, as these benchmarks are registered by this call and not by a
    // static macro.
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

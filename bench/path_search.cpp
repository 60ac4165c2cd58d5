// The path search next to Boost.Graph's A*, on the generated 256 x 256 map
// and on a 512 x 512 one made from the same generator, each with a few
// hundred buildings' worth of taken rectangles and a few pens: short, long
// and unreachable ways (a goal on water), many units to one goal or to goals
// of their own, and goals fenced in by a ring of taken tiles.
//
// Boost is set up for repeated queries on one graph: the body of
// astar_search_no_init written out (breadth_first_visit with its A* visitor
// over a 4-ary indirect heap) on an implicit eight-neighbour graph (costs 1
// straight and 1.4 diagonal carried by the edge, no corner cutting, the
// game's estimate). Its colour, distance, cost and predecessor maps and the
// heap's index of every vertex are made once; the maps are reset after each
// query only where the query touched them, and the index needs no reset (a
// vertex's entry is read only while the vertex is in the heap). So a query
// allocates nothing but its heap, as the game's search allocates nothing. Both sides
// ask the walkability that the level keeps per tile (water found at load,
// the occupancy count), Boost from one mask of it, neither asks per search.
//
// Before timing, every query is run on both sides and against the reference
// search of the tests: both must find a way for the same queries, and the
// game's way must be the reference's. Each row gives the time per query, the
// nodes expanded per query and the nodes expanded per second.
#include "engine/Logger.h"
#include "tests/world/pathfinding/reference_search.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Maps.h"
#include "world/RTSGameLevel.h"
#include "world/pathfinding/PathFinder.h"

#include <benchmark/benchmark.h>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/detail/d_ary_heap.hpp>
#include <boost/graph/graph_traits.hpp>
#include <boost/iterator/counting_iterator.hpp>
#include <boost/property_map/function_property_map.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

// ----- The tiles as a graph for Boost ----------------------------------------------

namespace tiles {

// Walkable tiles of an n x n map inside a closed border one tile wide, so
// that neighbours need no bounds tests; a vertex is (y + 1) * pitch + x + 1.
struct Graph {
    int n = 0;
    int pitch = 0;
    std::vector<uint8_t> open;
    // Each vertex's tile, so that the estimate divides nothing.
    std::vector<uint16_t> x, y;
    // The eight neighbours in the game's order, as vertex offsets.
    std::ptrdiff_t offsets[8] = {};
    float weights[8] = {};

    std::size_t Vertex(int tx, int ty) const { return static_cast<std::size_t>(ty + 1) * pitch + tx + 1; }
};

struct Edge {
    std::size_t source = 0, target = 0;
    float weight = 0.0f;
    bool operator==(const Edge& o) const { return source == o.source && target == o.target; }
};

// Neighbour k of v is open, and a diagonal has both orthogonals beside it open.
inline bool Step(const Graph& g, std::size_t v, int k) {
    const uint8_t* open = g.open.data();
    if (!open[v + g.offsets[k]]) return false;
    switch (k) {
        case 0: return open[v - 1] && open[v - g.pitch];
        case 2: return open[v + 1] && open[v - g.pitch];
        case 5: return open[v - 1] && open[v + g.pitch];
        case 7: return open[v + 1] && open[v + g.pitch];
        default: return true;
    }
}

class OutEdgeIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Edge;
    using difference_type = std::ptrdiff_t;
    using pointer = const Edge*;
    using reference = Edge;

    OutEdgeIterator() = default;
    OutEdgeIterator(const Graph* g, std::size_t v, int k) : g(g), v(v), k(k) { Skip(); }
    Edge operator*() const { return Edge{v, static_cast<std::size_t>(v + g->offsets[k]), g->weights[k]}; }
    OutEdgeIterator& operator++() {
        ++k;
        Skip();
        return *this;
    }
    OutEdgeIterator operator++(int) {
        OutEdgeIterator old = *this;
        ++*this;
        return old;
    }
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

inline std::pair<OutEdgeIterator, OutEdgeIterator> out_edges(std::size_t v, const Graph& g) {
    return {OutEdgeIterator(&g, v, 0), OutEdgeIterator(&g, v, 8)};
}
inline std::size_t out_degree(std::size_t v, const Graph& g) {
    std::size_t d = 0;
    for (int k = 0; k < 8; ++k) d += Step(g, v, k) ? 1 : 0;
    return d;
}
inline std::size_t source(const Edge& e, const Graph&) { return e.source; }
inline std::size_t target(const Edge& e, const Graph&) { return e.target; }
inline std::pair<boost::counting_iterator<std::size_t>, boost::counting_iterator<std::size_t>> vertices(
    const Graph& g) {
    return {boost::counting_iterator<std::size_t>(0), boost::counting_iterator<std::size_t>(g.open.size())};
}
inline std::size_t num_vertices(const Graph& g) { return g.open.size(); }

}  // namespace tiles

namespace {

// The game's estimate: straight steps plus the diagonal run weighed 1.42.
inline float Estimate(int x, int y, int gx, int gy) {
    const int dx = std::abs(gx - x), dy = std::abs(gy - y);
    const int longer = std::max(dx, dy), shorter = std::min(dx, dy);
    return static_cast<float>(
        static_cast<int>((longer - shorter) + shorter * static_cast<double>(1.42f)));
}

// Thrown to leave astar_search early, which otherwise goes on until its queue is empty.
struct FoundGoal {};

// Counts the vertices examined, notes the ones discovered for the reset, and
// ends the search at the goal (the documented way to stop early).
class GoalVisitor : public boost::default_astar_visitor {
public:
    GoalVisitor(std::size_t goal, long* expanded, std::vector<std::size_t>* touched)
        : goal(goal), expanded(expanded), touched(touched) {}
    void discover_vertex(std::size_t u, const tiles::Graph&) { touched->push_back(u); }
    void examine_vertex(std::size_t u, const tiles::Graph&) {
        ++*expanded;
        if (u == goal) throw FoundGoal{};
    }

private:
    std::size_t goal;
    long* expanded;
    std::vector<std::size_t>* touched;
};

class BoostSearch {
public:
    explicit BoostSearch(const tiles::Graph& g)
        : g(g), predecessor(num_vertices(g)), cost(num_vertices(g), kInfinity), distance(num_vertices(g), kInfinity),
          color(num_vertices(g), boost::white_color), indexInHeap(num_vertices(g), 0) {
        for (std::size_t v = 0; v < predecessor.size(); ++v) predecessor[v] = v;
        touched.reserve(num_vertices(g));
    }

    // True when the goal was reached; adds the vertices examined.
    bool Run(int sx, int sy, int gx, int gy, long* expanded) {
        const std::size_t start = g.Vertex(sx, sy), goal = g.Vertex(gx, gy);
        const uint16_t* xs = g.x.data();
        const uint16_t* ys = g.y.data();
        auto h = [xs, ys, gx, gy](std::size_t v) { return Estimate(xs[v], ys[v], gx, gy); };
        auto weight = boost::make_function_property_map<tiles::Edge, float>([](const tiles::Edge& e) { return e.weight; });
        distance[start] = 0.0f;
        cost[start] = h(start);
        using Queue = boost::d_ary_heap_indirect<std::size_t, 4, std::size_t*, float*, std::less<float>>;
        using Visitor = boost::detail::astar_bfs_visitor<decltype(h), GoalVisitor, Queue, std::size_t*, float*, float*,
                                                         decltype(weight), boost::default_color_type*,
                                                         std::plus<float>, std::less<float>>;
        Queue queue(cost.data(), indexInHeap.data(), std::less<float>());
        Visitor visitor(h, GoalVisitor(goal, expanded, &touched), queue, predecessor.data(), cost.data(),
                        distance.data(), weight, color.data(), std::plus<float>(), std::less<float>(), 0.0f);
        bool found = false;
        try {
            boost::breadth_first_visit(g, start, queue, visitor, color.data());
        } catch (const FoundGoal&) {
            found = true;
        }
        // Back to the state a fresh query needs, only where this one wrote.
        touched.push_back(start);
        for (std::size_t v : touched) {
            predecessor[v] = v;
            cost[v] = distance[v] = kInfinity;
            color[v] = boost::white_color;
        }
        touched.clear();
        return found;
    }

private:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const tiles::Graph& g;
    std::vector<std::size_t> predecessor;
    std::vector<float> cost, distance;
    std::vector<boost::default_color_type> color;
    // Where each vertex stands in the heap, kept from query to query.
    std::vector<std::size_t> indexInHeap;
    std::vector<std::size_t> touched;
};

struct Query {
    int sx, sy, gx, gy;
};

constexpr int kKinds = 6;
const char* const kKindNames[kKinds] = {"short", "long", "unreachable", "many_to_one", "many_to_many", "fenced"};

// The data set of the build tree this benchmark was built in (<build>/bench/..).
std::filesystem::path DataSetRoot() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "dataset";
}

// The large map's description at twice the size: sites at twice the
// distances and radii.
datagen::MapDescription DoubledLarge() {
    datagen::MapDescription map;
    for (const datagen::MapDescription& m : datagen::GeneratedMaps())
        if (m.name == "large") map = m;
    map.name = "bench512";
    map.log2MapSize = static_cast<uint8_t>(map.log2MapSize + 1);
    for (auto* sites : {&map.starts, &map.energium, &map.basins})
        for (datagen::MapSite& s : *sites) s = {s.x * 2, s.y * 2, s.radius * 2};
    return map;
}

// A map with taken rectangles, the queries of each kind, and both searches.
class Map {
public:
    // Loads the named map from the current folder's data; false with a message on failure.
    bool Make(const char* name) {
        level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
        if (!level->D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr) || !level->LoadFromFile(name)) {
            fprintf(stderr, "path_search: the map \"%s\" does not load\n", name);
            return false;
        }
        const int n = level->mapSize;
        std::mt19937 random(2024);
        const auto below = [&random](int k) { return static_cast<int>(random() % static_cast<unsigned int>(k)); };
        // 400 buildings on 256 x 256, as densely on larger maps.
        for (int b = 0; b < 400 * (n / 256) * (n / 256); ++b) {
            const int x = below(n - 4), y = below(n - 4), w = 1 + below(3), h = 1 + below(3);
            for (int j = y; j < y + h; ++j)
                for (int i = x; i < x + w; ++i) level->occupancy[static_cast<size_t>(j) * n + i] += 1;
        }
        g.n = n;
        g.pitch = n + 2;
        g.open.assign(static_cast<size_t>(g.pitch) * g.pitch, 0);
        g.x.assign(g.open.size(), 0);
        g.y.assign(g.open.size(), 0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::size_t v = g.Vertex(x, y);
                g.open[v] = level->pathFinder.IsValidPathTile(static_cast<unsigned short>(x),
                                                              static_cast<unsigned short>(y), nullptr);
                g.x[v] = static_cast<uint16_t>(x);
                g.y[v] = static_cast<uint16_t>(y);
            }
        const int directions[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (int k = 0; k < 8; ++k) {
            g.offsets[k] = static_cast<std::ptrdiff_t>(directions[k][1]) * g.pitch + directions[k][0];
            g.weights[k] = directions[k][0] == 0 || directions[k][1] == 0 ? 1.0f : 1.4f;
        }
        boostSearch = std::make_unique<BoostSearch>(g);
        MakeQueries(random);
        AddPens();
        return Check();
    }

    std::vector<Query> queries[kKinds];
    std::unique_ptr<RTSGameLevel> level;
    // The middles of the pens' yards.
    std::vector<std::pair<int, int>> pens;
    tiles::Graph g;
    // Declared after graph, to which it holds a reference, so that it is destroyed first.
    std::unique_ptr<BoostSearch> boostSearch;

private:
    void MakeQueries(std::mt19937& random) {
        const int n = g.n;
        const auto below = [&random](int k) { return static_cast<int>(random() % static_cast<unsigned int>(k)); };
        // The largest region one can walk in (diagonals need their
        // orthogonals, so the four-neighbour regions are the regions).
        std::vector<int> region(static_cast<size_t>(n) * n, -1), sizes;
        const auto open = [this](int x, int y) { return g.open[g.Vertex(x, y)] != 0; };
        for (int y0 = 0; y0 < n; ++y0)
            for (int x0 = 0; x0 < n; ++x0) {
                if (!open(x0, y0) || region[y0 * n + x0] >= 0) continue;
                const int id = static_cast<int>(sizes.size());
                sizes.push_back(0);
                std::queue<std::pair<int, int>> todo;
                todo.emplace(x0, y0);
                region[y0 * n + x0] = id;
                while (!todo.empty()) {
                    const auto [x, y] = todo.front();
                    todo.pop();
                    ++sizes[id];
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= n || ny >= n || !open(nx, ny) || region[ny * n + nx] >= 0)
                            continue;
                        region[ny * n + nx] = id;
                        todo.emplace(nx, ny);
                    }
                }
            }
        const int main = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        std::vector<std::pair<int, int>> land, water;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                if (region[y * n + x] == main) land.emplace_back(x, y);
                if (level->IsWaterTile(static_cast<unsigned short>(x), static_cast<unsigned short>(y)))
                    water.emplace_back(x, y);
            }
        if (land.empty() || water.empty()) return;
        const auto anyLand = [&] { return land[static_cast<size_t>(below(static_cast<int>(land.size())))]; };
        const auto query = [](std::pair<int, int> s, std::pair<int, int> t) {
            return Query{s.first, s.second, t.first, t.second};
        };

        // Short: a goal within 12 tiles on the same land.
        while (queries[0].size() < 50) {
            const auto s = anyLand();
            const int gx = std::clamp(s.first + below(25) - 12, 0, n - 1);
            const int gy = std::clamp(s.second + below(25) - 12, 0, n - 1);
            if (region[gy * n + gx] == main) queries[0].push_back(Query{s.first, s.second, gx, gy});
        }
        // Long: ends at least 180 tiles apart on 256 x 256, as far in proportion on larger maps.
        while (queries[1].size() < 10) {
            const auto s = anyLand(), t = anyLand();
            if (std::abs(s.first - t.first) + std::abs(s.second - t.second) >= 180 * n / 256)
                queries[1].push_back(query(s, t));
        }
        // Unreachable: a goal on water, so the whole land is searched.
        for (int k = 0; k < 3; ++k)
            queries[2].push_back(query(anyLand(), water[static_cast<size_t>(below(static_cast<int>(water.size())))]));
        // Many units to one goal, and to goals of their own.
        const auto rally = anyLand();
        for (int k = 0; k < 50; ++k) {
            queries[3].push_back(query(anyLand(), rally));
            queries[4].push_back(query(anyLand(), anyLand()));
        }
    }

    // Pens: a ring of taken tiles round a yard of 3 x 3 on dry ground, as a
    // press of units hems in a target, put up after the other queries were
    // drawn, so that those stay what they were. Fenced queries go from the
    // starts of the many-to-many ones into the yards; each fails, as a
    // pursuit of a hemmed-in target does, on a goal's side of nine tiles.
    void AddPens() {
        const int n = g.n;
        std::mt19937 random(7);
        const auto below = [&random](int k) { return static_cast<int>(random() % static_cast<unsigned int>(k)); };
        const auto at = [this](int i, int j) -> uint16_t& { return level->occupancy[static_cast<size_t>(j) * g.n + i]; };
        while (pens.size() < 10 && queries[4].size() >= 10) {
            const int x = below(n - 5), y = below(n - 5);
            bool dry = true;
            for (int j = y; j < y + 5; ++j)
                for (int i = x; i < x + 5; ++i)
                    dry = dry && !level->IsWaterTile(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
            if (!dry) continue;
            for (int j = y; j < y + 5; ++j)
                for (int i = x; i < x + 5; ++i) {
                    const bool ring = i == x || i == x + 4 || j == y || j == y + 4;
                    at(i, j) = ring ? static_cast<uint16_t>(at(i, j) + 1) : 0;
                    g.open[g.Vertex(i, j)] = !ring;
                }
            const Query& from = queries[4][pens.size()];
            queries[5].push_back(Query{from.sx, from.sy, x + 2, y + 2});
            pens.emplace_back(x + 2, y + 2);
        }
    }

    // Both sides find a way for the same queries, and the game's way is the reference's.
    bool Check() {
        if (queries[0].empty()) {
            fprintf(stderr, "path_search: the map has no land or no water\n");
            return false;
        }
        pathtest::ReferenceSearch reference(level.get(), g.n);
        PathFinder& finder = level->pathFinder;
        long ignored = 0;
        for (int kind = 0; kind < kKinds; ++kind)
            for (const Query& q : queries[kind]) {
                const auto u = [](int v) { return static_cast<unsigned short>(v); };
                const bool game = finder.CalculatePath(u(q.sx), u(q.sy), u(q.gx), u(q.gy), nullptr, true);
                const bool boost = boostSearch->Run(q.sx, q.sy, q.gx, q.gy, &ignored);
                const pathtest::ReferenceSearch::Result expected = reference.Run(u(q.sx), u(q.sy), u(q.gx), u(q.gy), true);
                const bool same = expected.found == game && std::equal(finder.stretch.begin(), finder.stretch.end(),
                                                                       expected.stretch.begin(), expected.stretch.end(),
                                                                       [](const POINT& a, const POINT& b) {
                                                                           return a.x == b.x && a.y == b.y;
                                                                       });
                if (game != boost || !same) {
                    fprintf(stderr, "path_search: %s query (%d,%d) to (%d,%d): game %s, Boost %s, %s the reference\n",
                            kKindNames[kind], q.sx, q.sy, q.gx, q.gy, game ? "found" : "none", boost ? "found" : "none",
                            same ? "as" : "unlike");
                    return false;
                }
            }
        return true;
    }
};

// The large map of the data set and the 512 x 512 one, made once.
class World {
public:
    static World* Get() {
        static std::unique_ptr<World> world = Make();
        return world.get();
    }
    Map maps[2];

private:
    static std::unique_ptr<World> Make() {
        const std::filesystem::path dataset = DataSetRoot();
        if (!std::filesystem::exists(dataset / "data" / "maps" / "large.lev")) return nullptr;
        // The larger map goes into a folder of its own beside the data set's textures.
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "path-search-bench";
        std::filesystem::create_directories(folder / "data", ec);
        if (!std::filesystem::exists(folder / "data" / "Textures"))
            std::filesystem::create_directory_symlink(dataset / "data" / "Textures", folder / "data" / "Textures", ec);
        if (!datagen::WriteMap(datagen::Output(folder.string()), DoubledLarge())) return nullptr;
        // Searches of a millisecond or more write a line each.
        Logger::Initialise((folder / "path-search-bench.log").c_str(), Logger::PLAIN);

        auto world = std::make_unique<World>();
        std::filesystem::current_path(dataset, ec);
        if (!world->maps[0].Make("large")) return nullptr;
        std::filesystem::current_path(folder, ec);
        if (!world->maps[1].Make("bench512")) return nullptr;
        return world;
    }
};

// range(0): the map; range(1): the kind of query; range(2): 0 the game's search, 1 Boost's.
void PathSearch(benchmark::State& state) {
    World* world = World::Get();
    if (!world) {
        state.SkipWithError("no data set, or the searches disagree (see above); build the dataset target first");
        return;
    }
    Map& map = world->maps[state.range(0)];
    const std::vector<Query>& queries = map.queries[state.range(1)];
    const bool useBoost = state.range(2) == 1;
    PathFinder& finder = map.level->pathFinder;
    const auto u = [](int v) { return static_cast<unsigned short>(v); };

    // Expansions, counted once outside the timing.
    long expanded = 0;
    for (const Query& q : queries) {
        if (useBoost) {
            map.boostSearch->Run(q.sx, q.sy, q.gx, q.gy, &expanded);
        } else {
            finder.CalculatePath(u(q.sx), u(q.sy), u(q.gx), u(q.gy), nullptr, true);
            for (const PathSearchNode* node : finder.involved) expanded += node->closed ? 1 : 0;
        }
    }

    long ignored = 0;
    for (auto _ : state) {
        for (const Query& q : queries) {
            bool ok = useBoost ? map.boostSearch->Run(q.sx, q.sy, q.gx, q.gy, &ignored)
                               : finder.CalculatePath(u(q.sx), u(q.sy), u(q.gx), u(q.gy), nullptr, true);
            benchmark::DoNotOptimize(ok);
        }
    }
    const double count = static_cast<double>(queries.size());
    state.counters["expanded/query"] = static_cast<double>(expanded) / count;
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["time/query"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register() {
    const char* const mapNames[2] = {"256", "512"};
    for (int map = 0; map < 2; ++map)
        for (int kind = 0; kind < kKinds; ++kind)
            for (int impl = 0; impl < 2; ++impl)
                benchmark::RegisterBenchmark((std::string("PathSearch/") + mapNames[map] + "/" + kKindNames[kind] +
                                              (impl ? "/boost" : "/game"))
                                                 .c_str(),
                                             PathSearch)
                    ->Args({map, kind, impl})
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

/*
 * Turns floor and obstacle triangles into one Detour tile: Build checks the settings, sizes a cell
 * grid over the floors, rasterises the triangles into it, filters and shrinks the walkable cells,
 * then traces them into polygons and packs those. Each stage reads what an earlier one made, so
 * their order is fixed, and smart pointers hold the Recast data, so a throw part way frees it. A
 * failed Recast stage ends in Fail, which adds the errors BuildContext gathered; a floor that
 * leaves no polygons gives null instead.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <string>
#include <vector>

namespace teller {

namespace {

// Recast's own advice for a human-sized agent; none of these is a game tuning value.
constexpr float kMaxEdgeLength = 12.0f;          // metres
constexpr float kMaxSimplificationError = 1.3f;  // cells
constexpr int kMinRegionCells = 8 * 8;           // smaller islands are dropped
constexpr int kMergeRegionCells = 20 * 20;
// Also the most Detour takes: its tile packer refuses polygons of more than 6 corners.
constexpr int kVertsPerPolygon = 6;
constexpr float kDetailSampleCells = 6.0f;
constexpr long long kMaxCells = 4096LL * 4096LL;
// Must not be 0: Detour's default query filter passes a polygon only if it shares a flag bit with
// the filter.
constexpr unsigned short kWalkFlag = 1;

// Recast functions report failure as a bare false and log the reason, so this context keeps the
// error texts for Fail to put in the exception.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category != RC_LOG_ERROR)
            return;
        if (!errors.empty())
            errors += "; ";
        errors.append(message, static_cast<std::size_t>(length));
    }
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

[[noreturn]] void Fail(const BuildContext& ctx, const std::string& step) {
    throw NavBuildError("navigation build failed at " + step +
                        (ctx.errors.empty() ? std::string() : ": " + ctx.errors));
}

// Runs before any division by a cell size. The finite test also turns away NaN and infinity, which
// would otherwise reach the float to int conversions.
void CheckSettings(const NavBuildSettings& s) {
    const auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    const auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight))
        throw NavBuildError("navigation build: cell size and cell height must be above 0");
    if (!positive(s.agentHeight) || !nonNegative(s.agentRadius) || !nonNegative(s.maxClimb) ||
        !nonNegative(s.snapDistance))
        throw NavBuildError(
            "navigation build: agent height must be above 0; radius, climb and snap distance "
            "0 or more");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. At 90
    // the cosine is about 0 and walls would count as floor.
    if (!(s.maxSlope >= 0 && s.maxSlope < 90))
        throw NavBuildError("navigation build: max slope must lie in [0, 90) degrees");
}

// Walkable where the triangle faces up or down no steeper than the slope limit, so that either
// winding works.
std::vector<unsigned char> WalkableAreas(const std::vector<Vec3>& triangles, float maxSlope) {
    // The up part of a unit normal is the cosine of the slope: a limit of 45 degrees asks for
    // about 0.707, so a 30 degree ramp (0.866) passes and a 60 degree one (0.5) does not.
    const float minUp = std::cos(glm::radians(maxSlope));
    std::vector<unsigned char> areas(triangles.size() / 3, RC_NULL_AREA);
    for (std::size_t t = 0; t < areas.size(); ++t) {
        const Vec3 n = glm::cross(triangles[t * 3 + 1] - triangles[t * 3],
                                  triangles[t * 3 + 2] - triangles[t * 3]);
        const float length = glm::length(n);
        // A triangle without area has no normal; it stays unwalkable and the division by 0 is
        // avoided.
        if (length > 0 && std::abs(n.y) / length >= minUp)
            areas[t] = RC_WALKABLE_AREA;
    }
    return areas;
}

}  // namespace

NavMeshBuilder::NavMeshBuilder(NavBuildSettings settings) : settings_(settings) {}

std::unique_ptr<NavMesh> NavMeshBuilder::Build(const NavGeometry& geometry) const {
    CheckSettings(settings_);
    const int walkableCount = static_cast<int>(geometry.walkable.size() / 3);
    const int obstacleCount = static_cast<int>(geometry.obstacles.size() / 3);
    if (walkableCount == 0)
        return nullptr;

    // Starts from a real point, as a box starting at zero would stretch to the world origin.
    // Obstacles do not widen it: only floors decide the grid.
    Bounds walkBounds{geometry.walkable.front(), geometry.walkable.front()};
    for (std::size_t i = 0; i < static_cast<std::size_t>(walkableCount) * 3; ++i)
        walkBounds.Encapsulate(geometry.walkable[i]);

    rcConfig cfg{};
    cfg.cs = settings_.cellSize;
    cfg.ch = settings_.cellHeight;
    cfg.walkableSlopeAngle = settings_.maxSlope;
    // Height and radius round up and climb rounds down, so the grid never grants more than the
    // settings do. With 0.25 m cells both ways, a height of 1.8 becomes 8 cells, a climb of 0.4
    // becomes 1 and a radius of 0.3 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings_.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings_.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings_.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = kMaxSimplificationError;
    cfg.minRegionArea = kMinRegionCells;
    cfg.mergeRegionArea = kMergeRegionCells;
    cfg.maxVertsPerPoly = kVertsPerPolygon;
    cfg.detailSampleDist = kDetailSampleCells * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    if (cfg.walkableHeight < 3)
        cfg.walkableHeight = 3;  // Recast's floor for a usable field
    // The lowest floor lies just under a cell boundary, so that its surface comes out at its own
    // height rather than up to a cell above it.
    cfg.bmin[0] = walkBounds.min.x;
    cfg.bmin[1] = walkBounds.min.y - cfg.ch * 0.99f;
    cfg.bmin[2] = walkBounds.min.z;
    cfg.bmax[0] = walkBounds.max.x;
    // Headroom over the highest floor, so that obstacles just above it are still rasterised and
    // can take away the agent's clearance; what lies outside the box is clipped.
    cfg.bmax[1] = walkBounds.max.y + settings_.agentHeight + cfg.ch * 2;
    cfg.bmax[2] = walkBounds.max.z;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Checked before the grid is allocated. The product is taken in 64 bits, since 70000 by 70000
    // cells would overflow an int.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells)
        throw NavBuildError("navigation build: the walkable area needs more than " +
                            std::to_string(kMaxCells) + " cells; raise the cell size");
    // Grid sizes are rounded, so a floor narrower than half a cell comes out as 0 cells.
    if (cfg.width == 0 || cfg.height == 0)
        return nullptr;

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        Fail(ctx, "heightfield");

    const std::vector<unsigned char> walkAreas =
        WalkableAreas(geometry.walkable, cfg.walkableSlopeAngle);
    if (!rcRasterizeTriangles(&ctx, &geometry.walkable[0].x, walkAreas.data(), walkableCount,
                              *solid, cfg.walkableClimb))
        Fail(ctx, "rasterising floors");
    if (obstacleCount > 0) {
        const std::vector<unsigned char> obstacleAreas(static_cast<std::size_t>(obstacleCount),
                                                       RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, &geometry.obstacles[0].x, obstacleAreas.data(),
                                  obstacleCount, *solid, cfg.walkableClimb))
            Fail(ctx, "rasterising obstacles");
    }

    // Makes low obstacles walkable again where the step up from the floor is within the climb,
    // such as kerbs and stairs. It goes first, as the two filters after it take spans away.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        Fail(ctx, "compact heightfield");
    solid.reset();
    // From here the agent can be treated as a point: cells within its radius of an edge or
    // obstacle are gone.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        Fail(ctx, "erosion");
    if (!rcBuildDistanceField(&ctx, *chf))
        Fail(ctx, "distance field");
    // Regions are grown from the distance field just built. The border size is 0 because a single
    // tile has no neighbours to overlap.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        Fail(ctx, "regions");

    std::unique_ptr<rcContourSet, ContoursDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                      *contours, RC_CONTOUR_TESS_WALL_EDGES))
        Fail(ctx, "contours");
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
        Fail(ctx, "polygons");
    if (polys->npolys == 0)
        return nullptr;
    if (polys->nverts >= 0xffff)
        throw NavBuildError("navigation build: too many vertices");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail))
        Fail(ctx, "detail mesh");
    // The detail mesh samples heights from the compact field, so the field has to live until here.
    chf.reset();
    contours.reset();

    for (int i = 0; i < polys->npolys; ++i)
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = settings_.agentHeight;
    params.walkableRadius = settings_.agentRadius;
    params.walkableClimb = settings_.maxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        throw NavBuildError("navigation build failed at packing the Detour tile");
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) {
        dtFree(data);
        throw NavBuildError("navigation build: out of memory");
    }
    // With DT_TILE_FREE_DATA the mesh frees the block once init succeeds; until then it is still
    // ours, so both failure paths free it here.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        throw NavBuildError("navigation build failed at loading the Detour tile");
    }
    return std::make_unique<NavMesh>(mesh, settings_, walkBounds);
}

}  // namespace teller

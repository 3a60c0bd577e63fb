#pragma once
// The DXF peer, dxflib, reading a file and keeping every layer, block and
// entity it reports, as a reader that builds a drawing from them would.

#include <array>
#include <cstddef>
#include <filesystem>
#include <vector>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

namespace DXFBenchmarks {

// A hatch edge as the peer gives it, with the fields of its kind only: the
// peer leaves the others unset, so copying its whole record reads them.
struct PeerHatchEdge {
    explicit PeerHatchEdge(const DL_HatchEdgeData& data) : type(data.type) {
        if (type == 1) {
            points = {data.x1, data.y1, data.x2, data.y2, 0.0};
        } else if (type == 2) {
            points = {data.cx, data.cy, data.radius, data.angle1, data.angle2};
            counterClockwise = data.ccw;
        }
    }
    int type;
    std::array<double, 5> points{};
    bool counterClockwise = false;
};

class PeerDrawing : public DL_CreationAdapter {
  public:
    void addLayer(const DL_LayerData& data) override { layers.push_back(data); }
    void addBlock(const DL_BlockData& data) override { blocks.push_back(data); }
    void addPoint(const DL_PointData& data) override { points.push_back(data); }
    void addLine(const DL_LineData& data) override { lines.push_back(data); }
    void addArc(const DL_ArcData& data) override { arcs.push_back(data); }
    void addCircle(const DL_CircleData& data) override { circles.push_back(data); }
    void addPolyline(const DL_PolylineData& data) override { polylines.push_back(data); }
    void addVertex(const DL_VertexData& data) override { vertices.push_back(data); }
    void addSolid(const DL_SolidData& data) override { solids.push_back(data); }
    void addInsert(const DL_InsertData& data) override { inserts.push_back(data); }
    void addHatch(const DL_HatchData& data) override { hatches.push_back(data); }
    void addHatchLoop(const DL_HatchLoopData& data) override { hatchLoops.push_back(data); }
    void addHatchEdge(const DL_HatchEdgeData& data) override { hatchEdges.emplace_back(data); }

    std::size_t entityCount() const {
        return points.size() + lines.size() + arcs.size() + circles.size() + polylines.size() +
               solids.size() + inserts.size() + hatches.size();
    }

    std::vector<DL_LayerData> layers;
    std::vector<DL_BlockData> blocks;
    std::vector<DL_PointData> points;
    std::vector<DL_LineData> lines;
    std::vector<DL_ArcData> arcs;
    std::vector<DL_CircleData> circles;
    std::vector<DL_PolylineData> polylines;
    std::vector<DL_VertexData> vertices;
    std::vector<DL_SolidData> solids;
    std::vector<DL_InsertData> inserts;
    std::vector<DL_HatchData> hatches;
    std::vector<DL_HatchLoopData> hatchLoops;
    std::vector<PeerHatchEdge> hatchEdges;
};

// The entities the peer read from the file; 0 when it could not read it.
inline std::size_t readWithPeer(const std::filesystem::path& path) {
    PeerDrawing drawing;
    DL_Dxf reader;
    return reader.in(path.string(), &drawing) ? drawing.entityCount() : 0;
}

} // namespace DXFBenchmarks

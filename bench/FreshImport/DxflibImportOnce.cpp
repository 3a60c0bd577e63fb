// The DXF peer, dxflib, reading one file in a fresh process and keeping every
// layer, block and entity it reports, as a reader that builds a drawing from
// them would: `DxflibImportOnce FILE`. Exits with 0 when it read entities.

#include <cstdio>
#include <vector>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

namespace {

class KeptDrawing : public DL_CreationAdapter {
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
    void addHatchEdge(const DL_HatchEdgeData& data) override { hatchEdges.push_back(data); }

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
    std::vector<DL_HatchEdgeData> hatchEdges;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    KeptDrawing drawing;
    DL_Dxf reader;
    if (!reader.in(argv[1], &drawing)) {
        return 1;
    }
    return drawing.entityCount() > 0 ? 0 : 1;
}

// The Gerber peer, libgerbv, reading one file into its own image in a fresh
// process: `GerbvImportOnce FILE`. Exits with 0 when it read an image.

#include <cstdio>

#include <gerbv.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    gerbv_project_t* project = gerbv_create_project();
    gerbv_open_layer_from_filename(project, argv[1]);
    const bool read = project->file[0] != nullptr && project->file[0]->image != nullptr &&
                      project->file[0]->image->netlist != nullptr;
    gerbv_destroy_project(project);
    return read ? 0 : 1;
}

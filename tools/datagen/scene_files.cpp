// Light and instance files of the generated data set, in "3d/" over the
// generated shapes (described in scene_files.h).
#include "tools/datagen/scene_files.h"
#include <filesystem>
#include <vector>
#include "engine/core/file.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// A text file in its two forms: the same lines plain or tagged; comments only
// in the plain one.
struct SceneText {
    std::string plain;
    // Filled in step with the plain text, so both forms hold the same lines in the same order.
    TaggedText tagged{FILE_TAG_PLAIN, {}};

    void Add(const std::string &line) {
        plain += line + "\n";
        AddTaggedLine(tagged, line);
    }
    void Comment(const std::string &text) { plain += "; " + text + "\n"; }
    // The blank line that closes a record goes to the plain form alone; the tagged form gets just
    // the record's lines.
    void Record(const std::vector<std::string> &lines) {
        for (const std::string &line : lines) Add(line);
        plain += "\n";
    }
};

// The three lights cover the optional parts of the second line: a target without a cone, a
// position alone, and a target with a cone. Only the plain form is returned.
std::string Lights() {
    SceneText t;
    t.Comment("Name; x,y,z[,target x,y,z[,cone]]; reach, or -1 for none.");
    t.Record({"light1", "0,200000,0,0,0,0", "-1"});
    t.Record({"lamp", "1000,500,0", "5000"});
    t.Record({"spot", "0,1000,2000,0,0,2000,1024", "3000"});
    return t.plain;
}

// shape [group [bias]]; name [flags [brightness]]; parent; x,y,z; angles or
// three rows.
SceneText Scene() {
    SceneText t;
    t.Comment("A car, and instances that show what a record can give.");
    // Added as a single line, not a record, so no blank line follows. Both forms name props.trk,
    // which WriteSceneFiles puts in the same directory.
    t.Add("#include props.trk");
    t.Comment("The first wheel names its parent before the body's record.");
    t.Record({"wheel 3", "wheel1", "car", "-60,-60,100", "0,0,0"});
    // Group 3 with bias -4, then flags 1 and brightness 3. There is no parent line here, so the
    // position comes straight after the name.
    t.Record({"cube 3 -4", "car 1 3", "0,100,1000", "0,1024,0"});
    t.Record({"wheel 3", "wheel2", "car", "60,-60,100", "0,0,0"});
    t.Record({"wheel 3", "wheel3", "car", "-60,-60,-100", "0,0,0"});
    t.Record({"wheel 3", "wheel4", "car", "60,-60,-100", "0,0,0"});
    t.Record({"pyramid 3", "driver", "car", "0,100,0", "0,0,0"});
    t.Comment("Flags 0x81: three matrix rows, a quarter turn about x.");
    // Flags are written in decimal: 129 is 0x81. The rows use 10000 for one, so they read (1,0,0),
    // (0,0,1), (0,-1,0).
    t.Record({"panel", "turned 129", "500,0,0", "10000,0,0", "0,0,10000", "0,-10000,0"});
    t.Comment("Flags 0x2001: four detail shapes and their switch distances.");
    // The four detail lines come between the name and the position. NULL fills the places without
    // a shape, and the last still carries a distance.
    t.Record({"cube", "lod 8193", "cube 1000", "cube", "NULL", "NULL 9000", "-500,0,0", "0,0,0"});
    t.Comment("Flags 0x20001: world points kept in a cache.");
    t.Record({"cube 2", "cached 131073 -2", "0,0,-800", "0,2048,0"});
    t.Comment("Two records of one name: both kept, the first found by name.");
    t.Record({"sign", "twin", "100,0,2000", "0,0,0"});
    t.Record({"pyramid", "twin", "200,0,2000", "0,0,0"});
    return t;
}

// The groups 4, 5 and 6 go with posts 1000 units apart in z, from 3000 to 5000.
std::string Props() {
    SceneText t;
    t.Comment("Posts along the road, one to a section's group.");
    t.Record({"wire 4", "post1", "0,0,3000", "0,0,0"});
    t.Record({"wire 5", "post2", "0,0,4000", "0,0,0"});
    t.Record({"wire 6", "post3", "0,0,5000", "0,0,0"});
    return t.plain;
}

bool WriteGenerated(const std::string &directory) {
    return WriteSceneFiles(directory);
}

DataGenerator reg("light and instance files", WriteGenerated);

} // namespace

bool WriteSceneFiles(const std::string &directory) {
    const std::string dir = directory + "/3d";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Built once, so the plain and tagged files come from the same object.
    const SceneText scene = Scene();
    // The chain stops at the first write that fails, and the files after it are not attempted.
    // Only the scene gets a tagged copy.
    return WriteText(dir + "/scene.lts", Lights()) && WriteText(dir + "/scene.trk", scene.plain) &&
           WriteText(dir + "/props.trk", Props()) &&
           WriteTaggedText(dir + "/scene_t.trk", scene.tagged);
}

// Version of the library, kept in the binary for support ("strings libfloorline.so").
extern "C" {
__attribute__((used)) static const char kFloorlineVersion[] = "floorline " FLOORLINE_VERSION;
}

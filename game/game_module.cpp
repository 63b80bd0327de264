// The game library's anchor: subsystems register their components from their own files.
namespace km::game {
const char* ModuleName() { return "kestrel-moto game"; }
}  // namespace km::game

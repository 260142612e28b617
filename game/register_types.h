#pragma once
// Registers every game behaviour type with the scene loader, by the name scene files use.
namespace engine {
class TypeRegistry;
}

void RegisterGameTypes(engine::TypeRegistry& types);

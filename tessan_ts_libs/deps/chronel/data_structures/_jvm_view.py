"""The Python view of the engine: Java-style package nodes, the primitive type token and the
gateway object, all built from the gateway module's registry of dotted names."""


class JavaPrimitive:
    """A primitive element type (only ``double``), as ``new_array`` takes it."""

    def __init__(self, name):
        self.name = name

    def __eq__(self, other):
        return isinstance(other, JavaPrimitive) and other.name == self.name

    def __hash__(self):
        return hash(("JavaPrimitive", self.name))

    def __repr__(self):
        return f"JavaPrimitive({self.name!r})"


class GatewayClient:
    """The token the converters take to check that they serve this context."""

    def __repr__(self):
        return "GatewayClient()"


class Gateway:
    """Makes engine arrays; carries the converter token."""

    def __init__(self, engine):
        self._engine = engine
        self._gateway_client = GatewayClient()

    def new_array(self, element_type, n):
        if element_type != JavaPrimitive("double"):
            raise TypeError(f"new_array makes arrays of double only, got {element_type!r}")
        return self._engine.DoubleArray(n)


class _Names:
    """The registry and the one node object per package prefix."""

    def __init__(self, registry, canonical_root, alias_root):
        self._canonical_root, self._alias_root = canonical_root, alias_root
        self.registry = {self.canonical(name): bound for name, bound in registry.items()}
        self.packages = set()
        for name in self.registry:
            parts = name.split(".")
            for end in range(1, len(parts)):
                self.packages.add(".".join(parts[:end]))
        self.nodes = {}

    def canonical(self, name):
        """The name with the alias spelling of the engine root replaced by the canonical one."""
        alias = self._alias_root
        if name == alias or name.startswith(alias + "."):
            return self._canonical_root + name[len(alias) :]
        return name

    def node(self, prefix):
        found = self.nodes.get(prefix)
        if found is None:
            found = self.nodes[prefix] = PackageNode(prefix, self)
        return found


class PackageNode:
    """A package of the engine's dotted names; its attributes are sub-packages or classes."""

    def __init__(self, prefix, names):
        object.__setattr__(self, "_prefix", prefix)
        object.__setattr__(self, "_names", names)

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        names = self._names
        qualified = names.canonical(f"{self._prefix}.{name}" if self._prefix else name)
        if qualified in names.registry:
            found = names.registry[qualified]
        elif qualified in names.packages:
            found = names.node(qualified)
        else:
            raise AttributeError(f"no engine package or class '{qualified}'")
        # Later reads of the same spelling skip the look-up.
        object.__setattr__(self, name, found)
        return found

    def __repr__(self):
        return f"PackageNode({self._prefix!r})"


def jvm_view(engine):
    """The root node of the view of the gateway module ``engine``; its ``double`` is the
    primitive double type."""
    root = _Names(engine.registry(), engine.CANONICAL_ROOT, engine.ALIAS_ROOT).node("")
    object.__setattr__(root, "double", JavaPrimitive("double"))
    return root

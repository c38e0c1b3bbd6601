"""cmake --install puts the package where this interpreter finds it: Debian's
dist-packages for the prefix /usr, the local one under any other prefix."""

import os
import subprocess
import sys

import pytest

# The proof's extension too, where the build has one that proves.
PROBE = ("import quadint; s = [(1,1),(1,-1),(-1,-1),(-1,1)]; "
         "print(quadint.integrate('x*x', s).value, quadint.__file__, "
         "not quadint.proof_available() or quadint.integrate('x*x', s, prove=True).proven)")


@pytest.mark.parametrize("prefix,site", [
    ("/usr", "lib/python3/dist-packages"),
    ("/usr/local", f"lib/python{sys.version_info.major}.{sys.version_info.minor}/dist-packages"),
])
def test_installed_package_imports(prefix, site, tmp_path):
    build = os.environ.get("QUADINT_BUILD_DIR")
    if not build or not os.path.exists(os.path.join(build, "cmake_install.cmake")):
        pytest.skip("no build tree with install rules")
    if os.path.join(prefix, site) not in sys.path and sys.executable.startswith("/usr/bin/"):
        pytest.fail(f"{prefix}/{site} is not on the system interpreter's path")
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   capture_output=True, env={**os.environ, "DESTDIR": str(tmp_path)})
    staged = str(tmp_path) + os.path.join(prefix, site)
    p = subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True, check=True,
                       cwd=tmp_path, env={**os.environ, "PYTHONPATH": staged})
    value, where, proven = p.stdout.split()
    assert value == "1.36" and where == os.path.join(staged, "quadint", "__init__.py")
    assert proven == "True"

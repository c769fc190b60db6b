import numpy as np
import numpy.typing as npt

chunk_blocks: int

def fdct(a: npt.NDArray[np.generic], out: npt.NDArray[np.float64]) -> None: ...
def idct(c: npt.NDArray[np.generic], q: npt.NDArray[np.generic], out: npt.NDArray[np.float64]) -> None: ...
